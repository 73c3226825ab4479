/*
 * Writes the small text under a page's caption while a download runs and words the reason when it
 * fails. TDownloadProgress rewrites its note on two occasions, the client's OnProgress and a
 * one-second timer, so the seconds go on counting while no data comes. Both lead to update(),
 * which reads the client's state afresh. DownloadFailureText sorts the outcome into a fault and
 * leaves the wording to NetworkErrorText.
 */
#include "app/DownloadStatus.h"

#include "net/NetworkFault.h"
#include "net/WinSockVHttpClient.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Panel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TPageNote::TPageNote(TComponent* AOwner) : TControl(AOwner) {}

void TPageNote::SetText(const QString& Value)
{
    // The same text again causes no repaint.
    if (Value == text_)
        return;
    text_ = Value;
    update();
}

void TPageNote::Paint()
{
    QPainter* p = Canvas()->Painter();
    p->setPen(clWindowText);
    p->setFont(font());
    p->drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
}

TPageNote* MakePageNote(TComponent* Owner, TPanel* Panel)
{
    auto* note = new TPageNote(Owner);
    note->SetParent(Panel);
    const auto place = [Panel, note] {
        // From just below the centred caption line to the bottom.
        const int top = Panel->Height() / 2 + QFontMetrics(Panel->font()).height() / 2 + 4;
        // For a panel 200 high and a font 12 high, top is 100 + 6 + 4 = 110 and the note is 88
        // high. In a very low panel the height stops at 0 instead of going negative.
        note->SetBounds(0, top, Panel->Width(), std::max(0, Panel->Height() - top - 2));
    };
    place();
    Panel->OnResize = [place](TObject*) { place(); };
    return note;
}

TDownloadProgress::TDownloadProgress(TPageNote* Note, TWinSockVHttpClient* Client)
    : QObject(Note), note_(Note), client_(Client)
{
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, [this] { update(); });
    // The client calls back into this object, which is a child of the note and goes with it; the
    // client may report progress only while the note lives.
    client_->OnProgress = [this](TObject*) { update(); };
}

void TDownloadProgress::Start()
{
    clock_.start();
    tick_.start();
    // Zeros are passed instead of the client's count, so the first text of a new download shows no
    // earlier number.
    note_->SetText(ProgressText(client_, 0, 0));
}

void TDownloadProgress::Stop()
{
    tick_.stop();
}

void TDownloadProgress::update()
{
    // The clock is invalid until the first Start, and progress reported before that is ignored.
    if (!clock_.isValid())
        return;
    note_->SetText(ProgressText(client_, static_cast<qint64>(client_->ReceivedBytes()), clock_.elapsed() / 1000));
}

QString TDownloadProgress::ProgressText(const TWinSockVHttpClient* Client, qint64 Bytes, qint64 Seconds)
{
    QString where = QStringFromAnsi(Client->Host);
    if (Client->Port > 0)
        where += QLatin1Char(':') + QString::number(Client->Port);
    const TTcpStage stage = Client->ConnectionStage();
    // Received bytes outweigh the stage: once there are some, the text is the receiving one. With
    // 0 bytes, an open connection also gets it, as "0 バイト".
    if (Bytes == 0 && stage == TTcpStage::LookingUp)
        return QStringLiteral("%1 の名前解決中（%2 秒）").arg(where).arg(Seconds);
    if (Bytes == 0 && stage != TTcpStage::Open)
        return QStringLiteral("%1 に接続中（%2 秒）").arg(where).arg(Seconds);
    return QStringLiteral("%1 から受信中: %2 バイト（%3 秒）").arg(where).arg(Bytes).arg(Seconds);
}

QString DownloadFailureText(const TWinSockVHttpClient* Client, int ErrorCode, const std::string& Reason)
{
    TNetworkErrorFacts facts;
    // A non-zero code decides alone; the HTTP status counts only when the code is 0. Then 404
    // becomes HttpStatus, while 200 or no status at all (0) becomes PageFormat.
    if (ErrorCode != 0) {
        facts = NetworkErrorFacts(ErrorCode, Client->Host, Client->Port);
    } else {
        facts.Host = Client->Host;
        facts.Port = Client->Port;
        const int status = Client->Response.StatusCode;
        if (status != 0 && (status < 200 || status > 299)) {
            facts.Fault = TNetworkFault::HttpStatus;
            facts.Status = status;
        } else {
            facts.Fault = TNetworkFault::PageFormat;
        }
    }
    // A given reason replaces the detail made from the code. It is turned into CP932 because the
    // whole message is put together in that encoding.
    if (!Reason.empty())
        facts.Detail = Utf8ToCp932Lossy(Reason);
    return QStringFromAnsi(NetworkErrorText(facts).Message());
}
