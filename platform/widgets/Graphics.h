#pragma once
// Colours, cursors and TCanvas, the drawing surface of a control.

#include "platform/core/AnsiStrings.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QWidget;

using TColor = QColor;

inline const TColor clBlack{0, 0, 0};
inline const TColor clWhite{255, 255, 255};
inline const TColor clBlue{0, 0, 255};
inline const TColor clRed{255, 0, 0};
inline const TColor clGray{128, 128, 128};
inline const TColor clSilver{192, 192, 192};
// The classic system colours, fixed so that every desktop shows the same screen.
inline const TColor clBtnFace{240, 240, 240};
inline const TColor clBtnHighlight{255, 255, 255};
inline const TColor clBtnShadow{160, 160, 160};
inline const TColor cl3DDkShadow{105, 105, 105};
inline const TColor cl3DLight{227, 227, 227};
inline const TColor clWindow{255, 255, 255};
inline const TColor clWindowText{0, 0, 0};
inline const TColor clHighlight{0, 120, 215};
inline const TColor clHighlightText{255, 255, 255};

enum TCursor { crDefault, crArrow, crHSplit, crVSplit, crSizeWE, crSizeNS, crHourGlass, crHandPoint, crIBeam };

enum TPenMode {
    pmCopy,  // draws in the pen colour
    pmNot,   // inverts the pixels under the line; drawing the same line again erases it
};

struct TBrush {
    TColor Color = clWhite;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenMode Mode = pmCopy;
};

struct TFont {
    TColor Color = clBlack;
    QFont Font;
};

// Drawing on a control. Inside the control's paint every operation draws at
// once. Qt draws only from paint events, so outside them only inverting lines
// (pmNot) can be drawn: they are kept as an overlay that the control draws
// last until the same line is drawn again or the control repaints itself.
class TCanvas {
public:
    explicit TCanvas(QWidget* Owner);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;
    TPen Pen;
    TFont Font;

    // Fills R with the brush colour.
    void FillRect(const QRect& R);
    // Text with its top left corner at (X, Y), on the brush colour.
    void TextOut(int X, int Y, const AnsiString& Text);
    // Fills R with the brush colour and draws the text at (X, Y), cut at R's edges.
    void TextRect(const QRect& R, int X, int Y, const AnsiString& Text);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    int TextWidth(const AnsiString& Text) const;
    int TextHeight(const AnsiString& Text) const;
    QPoint PenPos() const { return penPos_; }

    // The painter while the control paints; nullptr otherwise.
    QPainter* Painter() const { return painter_; }

    // Used by the control's paint: binds the canvas to a painter, and draws the
    // overlay of inverted lines at its end.
    void BeginPaint(QPainter* Painter);
    void EndPaint();
    // Forgets the overlay (the control repaints everything).
    void ClearInvertedLines() { inverted_.clear(); }
    const std::vector<QLine>& InvertedLines() const { return inverted_; }

private:
    void drawLine(const QLine& Line);
    QFont currentFont() const;
    struct TextMetrics {
        QFont font;
        int em = 0;
        int baseline = 0;
        int ascent = 0;
    };
    const TextMetrics& metricsOf(const QFont& Font) const;
    const QStaticText& shaped(const QString& Text) const;
    void drawTextAt(int X, int Y, const QString& Text, const QFont& Font);

    QWidget* owner_;
    QPainter* painter_ = nullptr;
    QPoint penPos_;
    std::vector<QLine> inverted_;
    mutable std::optional<TextMetrics> metrics_;
    mutable QHash<QString, QStaticText> shaped_;  // for the font in metrics_
};
