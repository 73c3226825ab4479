/*
 * Ties an edit box to a check list: each text change goes to the list as its filter text, and the
 * list folds with the function handed over in the constructor. Escape is caught on the inner line
 * edit, and both widgets get their accessible names when the box is shown.
 */
#include "app/CheckListFilter.h"

#include "app/FilterFold.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/CheckLst.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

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
    // Escape is taken only while there is text; in an empty box it goes on to TEdit. Clearing
    // emits textChanged, so the list widens again by the usual way.
    if (Watched == LineEdit() && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape && !LineEdit()->text().isEmpty()) {
        LineEdit()->clear();
        return true;
    }
    return TEdit::eventFilter(Watched, Event);
}

void TCheckListFilter::showEvent(QShowEvent* Event)
{
    // Shown, the list has its place in the window and so its caption.
    nameForReaders();
    TEdit::showEvent(Event);
}

void TCheckListFilter::nameForReaders()
{
    QString caption;
    // The nearest group box with a caption wins; one with an empty caption is passed over.
    for (QObject* o = list_->parent(); o && caption.isEmpty(); o = o->parent())
        if (const auto* group = qobject_cast<const TGroupBox*>(o))
            caption = QStringFromAnsi(group->Caption());
    if (caption.isEmpty())
        return;
    list_->ListWidget()->setAccessibleName(caption);
    LineEdit()->setAccessibleName(caption + QStringLiteral(u"の絞り込み"));
}
