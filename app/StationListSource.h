#pragma once
// What a station-list frame lists: one kind of stations, fetched from the
// listing site. TRegionStations gives the terrestrial stations of one region,
// TKindStations the stations of one kind the site lists as a whole (BS
// digital, CS, E2). The frame asks, then hears OnComplete or OnError.

#include "db/BroadcastKind.h"
#include "platform/core/AnsiStrings.h"
#include "retrieval/GetTvChOnTvJapanEx.h"
#include "retrieval/GetTvChOnTvJapanUv.h"

#include <functional>
#include <memory>
#include <string>

class TDBTvBroadcastItems;
class TListingRetriever;
class TWinSockVHttpClient;

class TStationListSource {
public:
    virtual ~TStationListSource() = default;
    TStationListSource(const TStationListSource&) = delete;
    TStationListSource& operator=(const TStationListSource&) = delete;

    virtual TBroadcastKind Kind() const = 0;
    // The region listed, for a kind listed by region; else empty.
    virtual AnsiString Region() const { return {}; }
    // Asks for the list; returns at once.
    virtual void Start() = 0;
    // The stations of the last good download, of Kind; never stored.
    virtual TDBTvBroadcastItems* Channels() const = 0;
    virtual TWinSockVHttpClient* Client() const = 0;
    virtual TListingRetriever* ListingRetriever() const = 0;
    // The failure that raised OnError, as the retrievers give it.
    virtual int ErrorCode() const = 0;
    virtual const std::string& ErrorText() const = 0;

    std::function<void()> OnComplete;
    std::function<void()> OnError;

protected:
    TStationListSource() = default;
    void complete() const;
    void fail() const;
};

// The parts every source has from its retriever.
template <class Retriever>
class TRetrieverSource : public TStationListSource {
public:
    TDBTvBroadcastItems* Channels() const override { return retriever_->Channels(); }
    TWinSockVHttpClient* Client() const override { return retriever_->Client(); }
    TListingRetriever* ListingRetriever() const override { return retriever_.get(); }
    int ErrorCode() const override { return retriever_->ErrorCode; }
    const std::string& ErrorText() const override { return retriever_->ErrorText; }

    Retriever* GetRetriever() const { return retriever_.get(); }

protected:
    TRetrieverSource() : retriever_(std::make_unique<Retriever>())
    {
        retriever_->OnComplete = [this](TObject*) { complete(); };
        retriever_->OnError = [this](TObject*) { fail(); };
    }

    std::unique_ptr<Retriever> retriever_;
};

class TRegionStations : public TRetrieverSource<TGetTvChOnTvJapanUv> {
public:
    // The region the next Start asks for (its four-character AreaStr).
    void SetRegion(const AnsiString& AreaCode) { region_ = AreaCode; }

    TBroadcastKind Kind() const override { return TBroadcastKind::Terrestrial; }
    AnsiString Region() const override { return region_; }
    void Start() override;

private:
    AnsiString region_;
};

class TKindStations : public TRetrieverSource<TGetTvOnTvJapanEx> {
public:
    // Kind must have a site code of its own.
    explicit TKindStations(TBroadcastKind Kind) : kind_(Kind) {}

    TBroadcastKind Kind() const override { return kind_; }
    void Start() override;

private:
    TBroadcastKind kind_;
};
