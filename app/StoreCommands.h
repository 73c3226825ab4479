#pragma once
// The store steps of the window as commands on an undo stack. A command keeps, whole, the
// rows its step stored or deleted, so that taking it back puts back exactly what was there
// (also the columns that another program set), and going forward again stores exactly what
// the step stored.

#include "db/DBStoredRows.h"

#include <QString>
#include <QUndoCommand>

class TDBList;

class TStoreCommand : public QUndoCommand {
public:
    // Made after its step has been done: Rows are the rows the step stored (Stored) or
    // deleted (!Stored). List must outlive the command.
    TStoreCommand(const QString& Text, TDBList& List, TDBRowSet Rows, bool Stored);

    // Takes the step back (Forward false) or does it again (true), in one transaction.
    // Raises EDBRowsChanged when the stored rows are not those the step left (or, going
    // forward, when rows with their keys are stored again), and the stored list's errors;
    // nothing changes then.
    void Apply(bool Forward);
    // The stack's own undo and redo move only its index: the history has done the work
    // through Apply by then. The first redo, when the command is pushed, finds the step done.
    void undo() override;
    void redo() override;

    int RowCount() const { return rows_.Count(); }
    const TDBRowSet& Rows() const { return rows_; }

private:
    TDBList& list_;
    TDBRowSet rows_;
    bool stored_;
};
