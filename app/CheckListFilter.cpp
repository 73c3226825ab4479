#include "app/CheckListFilter.h"

#include "app/FilterFold.h"
#include "platform/widgets/CheckLst.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

TCheckListFilter::TCheckListFilter(TComponent* AOwner, TCheckListBox* List) : TEdit(AOwner), list_(List)
{
    LineEdit()->setPlaceholderText(QStringLiteral("絞り込み"));
    LineEdit()->setClearButtonEnabled(false);
    LineEdit()->installEventFilter(this);
    list_->SetFilterFold(FoldForFilter);
    connect(LineEdit(), &QLineEdit::textChanged, this, [this](const QString& Text) { list_->SetFilterText(Text); });
}

bool TCheckListFilter::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == LineEdit() && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape && !LineEdit()->text().isEmpty()) {
        LineEdit()->clear();
        return true;
    }
    return TEdit::eventFilter(Watched, Event);
}
