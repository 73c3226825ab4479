#pragma once
// The standard controls: group box, push button, label and one-line edit box.

#include "platform/widgets/Control.h"

class QLineEdit;
class QPushButton;

// A framed box with its caption in the top edge; children sit inside the frame.
class TGroupBox : public TControl {
    Q_OBJECT

public:
    explicit TGroupBox(TComponent* AOwner);

protected:
    void Paint() override;
    void AdjustClientRect(QRect& Rect) const override;
};

// A push button; the mouse, space and enter press it and raise OnClick.
class TButton : public TControl {
    Q_OBJECT

public:
    explicit TButton(TComponent* AOwner);
    // Presses the button as the user would.
    void Click() override;
    QPushButton* Button() const { return button_; }

protected:
    void CaptionChanged() override;
    void Resize() override;

private:
    QPushButton* button_;
};

// A line of text; with AutoSize (the default) it takes the size of its caption.
class TLabel : public TControl {
    Q_OBJECT

public:
    explicit TLabel(TComponent* AOwner);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);

protected:
    void Paint() override;
    void CaptionChanged() override;
    void changeEvent(QEvent* Event) override;

private:
    void adjustSize();
    bool autoSize_ = true;
};

// A one-line edit box holding CP932 text.
class TEdit : public TControl {
    Q_OBJECT

public:
    explicit TEdit(TComponent* AOwner);
    AnsiString Text() const;
    void SetText(const AnsiString& Value);
    QLineEdit* LineEdit() const { return edit_; }

    TNotifyEvent OnChange;

protected:
    void Resize() override;

private:
    QLineEdit* edit_;
};
