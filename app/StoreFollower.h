#pragma once
// TStoreFollower: keeps the window's stored lists in step with the database
// file when another program (an import, sqlite3) changes it. The file is
// checked about once a second and whenever the window becomes active; after a
// commit of any other connection the data module reads its lists again, and
// the frames and the panel follow its one change notice.

#include <QObject>
#include <QTimer>

#include <memory>

class QWidget;
class TDM;
class TStoreWatch;

class TStoreFollower : public QObject {
    Q_OBJECT

public:
    // Follows Data's file while it lives; Window tells when it is activated.
    // Both must outlive the follower.
    TStoreFollower(QWidget* Window, TDM* Data);
    ~TStoreFollower() override;

    static constexpr int IntervalMs = 1000;

    // Checks the file now, and reloads when it has changed.
    void Check();
    // The timer stops (activation checks go on), or runs again.
    void SetTimerRunning(bool Running);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TDM* data_;
    std::unique_ptr<TStoreWatch> watch_;
    QTimer timer_;
    // A reload that failed (the file held by a writer): tried at every check until it succeeds.
    bool pending_ = false;
};
