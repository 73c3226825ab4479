#include "platform/widgets/Graphics.h"

#include "platform/widgets/AnsiQString.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>
#include <QWidget>

#include <algorithm>

TCanvas::TCanvas(QWidget* Owner) : owner_(Owner) {}

QFont TCanvas::currentFont() const
{
    // Outside paint the canvas measures with the control's current font.
    return painter_ || !owner_ ? Font.Font : owner_->font();
}

const TCanvas::TextMetrics& TCanvas::metricsOf(const QFont& Font) const
{
    // Text is placed by its em box rather than its line box: the Japanese
    // faces on Linux have tall line boxes, and their ascent would push the
    // glyphs out of the bottom of a row sized for the character height.
    if (!metrics_ || metrics_->font != Font) {
        const int em = QFontInfo(Font).pixelSize();
        const int ascent = QFontMetrics(Font).ascent();
        const int baseline = std::min(ascent, (em * 88 + 50) / 100);
        metrics_ = TextMetrics{Font, em, baseline, ascent};
        shaped_.clear();
    }
    return *metrics_;
}

const QStaticText& TCanvas::shaped(const QString& Text) const
{
    // Shaping is most of what a paint costs, and rows repeat many of their
    // texts; the cache is dropped as a whole when it grows large.
    auto it = shaped_.find(Text);
    if (it == shaped_.end()) {
        if (shaped_.size() >= 2048)
            shaped_.clear();
        QStaticText text(Text);
        text.setTextFormat(Qt::PlainText);  // a station name is never markup
        it = shaped_.insert(Text, text);
    }
    return *it;
}

void TCanvas::drawTextAt(int X, int Y, const QString& Text, const QFont& Font)
{
    const TextMetrics& m = metricsOf(Font);
    painter_->setFont(Font);
    painter_->setPen(this->Font.Color);
    painter_->drawStaticText(QPoint(X, Y + m.baseline - m.ascent), shaped(Text));
}

void TCanvas::BeginPaint(QPainter* Painter)
{
    painter_ = Painter;
    Font.Font = owner_ ? owner_->font() : QFont();
}

void TCanvas::EndPaint()
{
    if (painter_ && !inverted_.empty()) {
        painter_->save();
        painter_->setClipping(false);
        painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_->setPen(QPen(Qt::black, 1));
        for (const QLine& line : inverted_)
            painter_->drawLine(line);
        painter_->restore();
    }
    painter_ = nullptr;
}

void TCanvas::FillRect(const QRect& R)
{
    if (painter_)
        painter_->fillRect(R, Brush.Color);
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text)
{
    if (!painter_ || Text.empty())
        return;
    const QString text = QStringFromAnsi(Text);
    const QFont font = currentFont();
    const TextMetrics& m = metricsOf(font);
    const QRect cell(X, Y, QFontMetrics(font).horizontalAdvance(text), m.em);
    painter_->fillRect(cell, Brush.Color);
    drawTextAt(X, Y, text, font);
}

void TCanvas::TextRect(const QRect& R, int X, int Y, const AnsiString& Text)
{
    if (!painter_)
        return;
    painter_->fillRect(R, Brush.Color);
    if (Text.empty())
        return;
    painter_->save();
    painter_->setClipRect(R, Qt::IntersectClip);
    drawTextAt(X, Y, QStringFromAnsi(Text), currentFont());
    painter_->restore();
}

void TCanvas::MoveTo(int X, int Y)
{
    penPos_ = QPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    drawLine(QLine(penPos_, QPoint(X, Y)));
    penPos_ = QPoint(X, Y);
}

void TCanvas::drawLine(const QLine& Line)
{
    if (painter_) {
        painter_->save();
        if (Pen.Mode == pmNot)
            painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_->setPen(QPen(Pen.Color, Pen.Width));
        painter_->drawLine(Line);
        painter_->restore();
        return;
    }
    if (Pen.Mode != pmNot)
        return;
    // Inverting twice restores the pixels: the same line again erases it.
    const auto same = std::find(inverted_.begin(), inverted_.end(), Line);
    if (same != inverted_.end())
        inverted_.erase(same);
    else
        inverted_.push_back(Line);
    if (owner_)
        owner_->update(QRect(Line.p1(), Line.p2()).normalized().adjusted(-1, -1, 1, 1));
}

int TCanvas::TextWidth(const AnsiString& Text) const
{
    return QFontMetrics(currentFont()).horizontalAdvance(QStringFromAnsi(Text));
}

int TCanvas::TextHeight(const AnsiString& Text) const
{
    (void)Text;
    return metricsOf(currentFont()).em;
}
