/*
 * Repeats or reverses a store step by putting its kept rows back or taking them away.
 */
#include "app/StoreCommands.h"

#include "db/DBList.h"

TStoreCommand::TStoreCommand(const QString& Text, TDBList& List, TDBRowSet Rows, bool Stored)
    : QUndoCommand(Text), list_(List), rows_(std::move(Rows)), stored_(Stored)
{
}

void TStoreCommand::Apply(bool Forward)
{
    // Undoing a delete compares false == false and puts the rows back.
    if (Forward == stored_)
        PutBackRows(list_, rows_);
    else
        TakeBackRows(list_, rows_);
}

void TStoreCommand::undo() {}

void TStoreCommand::redo() {}
