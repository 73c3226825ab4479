/*
 * Does each store step on the channel list, wraps the rows it touched in a TStoreCommand and
 * pushes that on the undo stack. Undo and Redo go through step, which applies the command to the
 * stored list first and moves the stack's index only if that succeeded, so the two stay in
 * agreement when a write fails. Index changes come back through indexChanged to update, which
 * renews both actions and emits Changed.
 */
#include "app/StoreSteps.h"

#include "app/ReportError.h"
#include "app/StoreCommands.h"
#include "db/DBStoredRows.h"
#include "db/DBTvBroadcast.h"
#include "messages/StoreStepMessages.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Application.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoStack>

namespace {

// A null station, or a record of another type, gives an empty name.
QString stationName(const TDBListItem* Station)
{
    const auto* channel = dynamic_cast<const TDBTvBroadcastItem*>(Station);
    return channel ? QStringFromAnsi(channel->Name) : QString();
}

// Tells the user why a step back (or forward) was refused; inside a catch block.
void reportChanged(bool Back, const QString& Step)
{
    // Without an Application there is nothing to show the message, so the exception being handled
    // goes on to the caller. A bare throw outside a catch block would end the program.
    if (!Application)
        throw;
    Application->HandleException(StepRefusedMessage(Step.toStdString(), Back));
}

}  // namespace

TStoreSteps::TStoreSteps(TDBTvBroadcastItems* List, QObject* Parent)
    : QObject(Parent), list_(List), stack_(new QUndoStack(this))
{
    // QUndoStack accepts a limit only while it is empty, so this comes before any push.
    stack_->setUndoLimit(Limit);
    ActionUndo = new QAction(this);
    ActionUndo->setObjectName(QStringLiteral("ActionUndo"));
    ActionUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    ActionRedo = new QAction(this);
    ActionRedo->setObjectName(QStringLiteral("ActionRedo"));
    ActionRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Buttons show the bare verb; menus and screen readers get the step's name too.
    ActionUndo->setIconText(QStringLiteral(u"元に戻す"));
    ActionRedo->setIconText(QStringLiteral(u"やり直し"));
    connect(ActionUndo, &QAction::triggered, this, [this] { Undo(); });
    connect(ActionRedo, &QAction::triggered, this, [this] { Redo(); });
    connect(stack_, &QUndoStack::indexChanged, this, [this] { update(); });
    // The index has not moved yet, so the first texts and enabled states are set directly.
    update();
}

TStoreSteps::~TStoreSteps() = default;

QString TStoreSteps::TickText(const TDBListItem* Station)
{
    return QStringLiteral(u"%1 の登録").arg(stationName(Station));
}

QString TStoreSteps::UntickText(const TDBListItem* Station)
{
    return QStringLiteral(u"%1 の登録解除").arg(stationName(Station));
}

QString TStoreSteps::DeleteText(const TDBListItem* Station)
{
    return QStringLiteral(u"%1 の削除").arg(stationName(Station));
}

QString TStoreSteps::GoneText(const TDBListItem* Station)
{
    return QStringLiteral(u"掲載終了の %1 の削除").arg(stationName(Station));
}

QString TStoreSteps::TickAllText(int Count)
{
    return QStringLiteral(u"すべて選択（%1 局）").arg(Count);
}

QString TStoreSteps::UntickAllText(int Count)
{
    return QStringLiteral(u"すべて解除（%1 局）").arg(Count);
}

void TStoreSteps::beforeStep() const
{
    if (BeforeStep)
        BeforeStep();
}

// Takes ownership of Command: an empty one is deleted here, any other belongs to the stack. A push
// also drops the steps that could still have been done again. A failed step never gets here,
// because its exception is thrown while the command is being made.
bool TStoreSteps::push(TStoreCommand* Command)
{
    if (Command->RowCount() == 0) {
        delete Command;
        return true;
    }
    // The step is done already; the stack's own redo does nothing.
    stack_->push(Command);
    return true;
}

bool TStoreSteps::Tick(TDBTvBroadcastItem* Station)
{
    // Outside the try block, here and in the other steps: an exception from the callback reaches
    // the caller and not ReportError.
    beforeStep();
    if (!Station)
        return true;
    const QString text = TickText(Station);
    try {
        // StoreRecords writes while the arguments are worked out, so the step is done before the
        // command exists. If it throws, no command is made and the stack stays as it was.
        return push(new TStoreCommand(text, *list_, StoreRecords(*list_, {Station}), true));
    } catch (const std::exception&) {
        ReportError(std::current_exception());
        return false;
    }
}

// Mirrors Tick with TakeRows. The false marks the rows as deleted, so that undoing the step puts
// them back.
bool TStoreSteps::Untick(const TDBTvBroadcastItem* Station)
{
    beforeStep();
    if (!Station)
        return true;
    const QString text = UntickText(Station);
    try {
        return push(new TStoreCommand(text, *list_, TakeRows(*list_, {Station}), false));
    } catch (const std::exception&) {
        ReportError(std::current_exception());
        return false;
    }
}

bool TStoreSteps::Delete(const TDBTvBroadcastItem* Station)
{
    beforeStep();
    if (!Station)
        return true;
    // The text first: Station is a record of the list, gone after the step.
    const QString text = DeleteText(Station);
    try {
        return push(new TStoreCommand(text, *list_, TakeRows(*list_, {Station}), false));
    } catch (const std::exception&) {
        ReportError(std::current_exception());
        return false;
    }
}

// Differs from Untick and Delete only in the step's name, which is what the undo action shows.
bool TStoreSteps::RemoveGone(const TDBTvBroadcastItem* Station)
{
    beforeStep();
    if (!Station)
        return true;
    const QString text = GoneText(Station);
    try {
        return push(new TStoreCommand(text, *list_, TakeRows(*list_, {Station}), false));
    } catch (const std::exception&) {
        ReportError(std::current_exception());
        return false;
    }
}

bool TStoreSteps::TickAll(const std::vector<TDBListItem*>& Stations)
{
    beforeStep();
    try {
        TDBRowSet rows = StoreRecords(*list_, Stations);
        // Read before std::move(rows) hands the rows to the command, as a moved-from set need not
        // keep its count. The step's name thus gives the number of rows, not of stations asked
        // for.
        const int count = rows.Count();
        return push(new TStoreCommand(TickAllText(count), *list_, std::move(rows), true));
    } catch (const std::exception&) {
        ReportError(std::current_exception());
        return false;
    }
}

bool TStoreSteps::UntickAll(const std::vector<const TDBListItem*>& Stations)
{
    beforeStep();
    try {
        TDBRowSet rows = TakeRows(*list_, Stations);
        // Counted before the move, as in TickAll.
        const int count = rows.Count();
        return push(new TStoreCommand(UntickAllText(count), *list_, std::move(rows), false));
    } catch (const std::exception&) {
        ReportError(std::current_exception());
        return false;
    }
}

bool TStoreSteps::step(bool Back)
{
    if (Back ? !stack_->canUndo() : !stack_->canRedo())
        return false;
    // The index is the number of steps taken. With three commands and index 2, going back applies
    // command 1 and going forward command 2. The stack gives its commands out as const, hence the
    // cast below for Apply.
    const int at = Back ? stack_->index() - 1 : stack_->index();
    // Only this class pushes, and only store commands.
    auto* command = static_cast<TStoreCommand*>(const_cast<QUndoCommand*>(stack_->command(at)));
    // Handlers are tried in order, so the refusal is caught ahead of the general case to get its
    // own message. After either one the index has not moved, and the same step can be tried again.
    try {
        command->Apply(!Back);
    } catch (const EDBRowsChanged&) {
        reportChanged(Back, command->text());
        return false;
    } catch (const std::exception&) {
        ReportError(std::current_exception());
        return false;
    }
    // The command's own undo and redo are empty, so these calls only move the index, which leads
    // to update.
    if (Back)
        stack_->undo();
    else
        stack_->redo();
    return true;
}

bool TStoreSteps::Undo() { return step(true); }

bool TStoreSteps::Redo() { return step(false); }

bool TStoreSteps::CanUndo() const { return stack_->canUndo(); }

bool TStoreSteps::CanRedo() const { return stack_->canRedo(); }

int TStoreSteps::Count() const { return stack_->count(); }

int TStoreSteps::Position() const { return stack_->index(); }

QString TStoreSteps::UndoText() const
{
    const QString verb = QStringLiteral(u"元に戻す");
    return stack_->canUndo() ? verb + QStringLiteral(u": ") + stack_->undoText() : verb;
}

QString TStoreSteps::RedoText() const
{
    const QString verb = QStringLiteral(u"やり直し");
    return stack_->canRedo() ? verb + QStringLiteral(u": ") + stack_->redoText() : verb;
}

void TStoreSteps::update()
{
    ActionUndo->setText(UndoText());
    // A disabled action ignores its shortcut as well, so Ctrl+Z does nothing when there is no step
    // to take back.
    ActionUndo->setEnabled(stack_->canUndo());
    ActionRedo->setText(RedoText());
    ActionRedo->setEnabled(stack_->canRedo());
    emit Changed();
}
