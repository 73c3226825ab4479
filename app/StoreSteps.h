#pragma once
// TStoreSteps: every store step of the window (a tick, an untick, a delete from the
// station list, すべて選択 / すべて解除, the removal of a station the site no longer
// offers) goes through here and is kept on an undo stack, so that "元に戻す" takes it back
// and "やり直し" does it again. The stack lives as long as the window, never in the tables.
// A step that fails, or a step back that another program's change meanwhile forbids,
// changes nothing and is told to the user.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QUndoStack;
class TDBListItem;
class TDBTvBroadcastItem;
class TDBTvBroadcastItems;
class TStoreCommand;

class TStoreSteps : public QObject {
    Q_OBJECT

public:
    // List: the stored channel list; it must outlive the history.
    explicit TStoreSteps(TDBTvBroadcastItems* List, QObject* Parent = nullptr);
    ~TStoreSteps() override;

    // The steps. Each stores (or deletes) at once and becomes one step; true when it went
    // through (also when there was nothing to change, which makes no step). On an error
    // the user is told why, and nothing changed.
    bool Tick(TDBTvBroadcastItem* Station);
    bool Untick(const TDBTvBroadcastItem* Station);
    // Deletes Station (a stored channel) from the station list.
    bool Delete(const TDBTvBroadcastItem* Station);
    // Stores, or deletes, the stations given, all in one transaction.
    bool TickAll(const std::vector<TDBListItem*>& Stations);
    bool UntickAll(const std::vector<const TDBListItem*>& Stations);
    // Deletes a stored station the site no longer lists.
    bool RemoveGone(const TDBTvBroadcastItem* Station);

    // Takes the last step back, or does the step last taken back again; false when there
    // is none or it could not be done (the user has been told why).
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // "元に戻す: <step>" / "やり直し: <step>"; the bare verb when there is no step.
    QString UndoText() const;
    QString RedoText() const;
    int Count() const;
    // How many of the kept steps are taken (the stack's index).
    int Position() const;

    // Runs before each step is worked out, when set: a window that leaves work (its
    // stored list, its hidden tabs) for after its first paint does it here at the latest.
    std::function<void()> BeforeStep;

    // Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y. Their texts name the step; a window adds them to
    // take the keys, a menu to offer them.
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;

    // Steps kept; older ones are forgotten.
    static constexpr int Limit = 200;

    // The names of the steps, for one station (CP932 name) or many.
    static QString TickText(const TDBListItem* Station);
    static QString UntickText(const TDBListItem* Station);
    static QString DeleteText(const TDBListItem* Station);
    static QString GoneText(const TDBListItem* Station);
    static QString TickAllText(int Count);
    static QString UntickAllText(int Count);

signals:
    // The steps or their texts changed.
    void Changed();

private:
    bool push(TStoreCommand* Command);
    void beforeStep() const;
    bool step(bool Back);
    void update();

    TDBTvBroadcastItems* list_;
    QUndoStack* stack_;
};
