#pragma once
// One window per data folder: the first start of the window holds a lock
// on the file "Pemvik.lock" in the folder and answers on a local socket named after the folder;
// a later start asks it to come to the front instead of opening a second
// window that would disagree with the first about the stored stations.

#include "platform/core/AnsiStrings.h"

#include <QObject>

#include <string>

class QSocketNotifier;
class QWidget;

class TSingleWindow : public QObject {
public:
    enum class TClaim {
        First,     // this process holds the folder: open the window
        Answered,  // the window of another process was asked to the front and said so
        Silent,    // another process holds the folder but did not answer in time
        Unusable,  // the lock file cannot be made (folder not writable): open the window anyway
    };

    // Folder: the data folder, ending in "/"; nothing happens until Claim.
    explicit TSingleWindow(AnsiString Folder);
    // Stops answering and gives the folder back.
    ~TSingleWindow() override;

    // Takes the folder, or asks its holder to come to the front (waiting a
    // few seconds at most). A process that ended left no lock behind. Needs
    // no application object, so that a later start ends before it makes one.
    TClaim Claim();
    // After Claim answered First, once the application object exists:
    // answers later starts from now on. False when the socket cannot be made
    // (the folder stays held all the same).
    bool Listen();

    // The one line a later start says: Folder and whether its window answered.
    static std::string AlreadyOpenText(TClaim Claim, const AnsiString& Folder);

    // The window brought to the front when a later start asks; not owned.
    void SetWindow(QWidget* Window) { window_ = Window; }
    // Requests answered so far.
    int Requests() const { return requests_; }

    // The name of the local socket for Folder (one per user and folder).
    static QString ServerName(const AnsiString& Folder);
    // Where that socket lies: in the folder for temporary files.
    static std::string SocketPath(const AnsiString& Folder);

private:
    void answer();
    AnsiString folder_;
    int lockFd_ = -1;
    int serverFd_ = -1;
    std::string socketPath_;  // worked out once, by Claim
    QSocketNotifier* server_ = nullptr;  // a child of this object
    QWidget* window_ = nullptr;
    int requests_ = 0;
};
