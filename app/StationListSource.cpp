/*
 * Starts each retriever with its source's region or kind and passes the outcome to the callbacks,
 * if set.
 */
#include "app/StationListSource.h"

void TStationListSource::complete() const
{
    if (OnComplete)
        OnComplete();
}

void TStationListSource::fail() const
{
    if (OnError)
        OnError();
}

void TRegionStations::Start()
{
    retriever_->Start(region_);
}

void TKindStations::Start()
{
    retriever_->Start(kind_);
}
