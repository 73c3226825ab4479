#pragma once
// The notes under the captions of the reading and error pages: what is being
// fetched and how much of it has arrived, and why a download failed.

#include "platform/widgets/Control.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <string>

class TPanel;
class TWinSockVHttpClient;

// A few lines of text, centred and wrapped, painted under a panel's caption.
class TPageNote : public TControl {
    Q_OBJECT

public:
    explicit TPageNote(TComponent* AOwner);
    QString Text() const { return text_; }
    void SetText(const QString& Value);

protected:
    void Paint() override;

private:
    QString text_;
};

// Makes a note in the lower half of Panel, below its centred caption, owned by Owner.
TPageNote* MakePageNote(TComponent* Owner, TPanel* Panel);

// Shows on Note what a client is waiting for, as data comes in and each second:
// "<host>:<port> の名前解決中（s 秒）", then "… に接続中（s 秒）", then how
// much has arrived: "… から受信中: n バイト（s 秒）".
class TDownloadProgress : public QObject {
    Q_OBJECT

public:
    TDownloadProgress(TPageNote* Note, TWinSockVHttpClient* Client);
    // A new download starts: the clock from zero.
    void Start();
    // The download ended: the note stays as it was, the clock stops.
    void Stop();
    // The note's text for the bytes and seconds so far.
    static QString ProgressText(const TWinSockVHttpClient* Client, qint64 Bytes, qint64 Seconds);

private:
    void update();

    TPageNote* note_;
    TWinSockVHttpClient* client_;
    QElapsedTimer clock_;
    QTimer tick_;
};

// Why a download failed, in the program's error words: the client's error
// code (0: an answer that held no list, by its HTTP status or its form) and
// the retriever's own reason for a refused host setting (UTF-8), if any.
QString DownloadFailureText(const TWinSockVHttpClient* Client, int ErrorCode, const std::string& Reason);
