#include "framework/openeditors.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>

namespace {

// Reads the protected state of any view (a pointer to the inherited member).
struct ViewState : QAbstractItemView
{
    static bool editing(const QAbstractItemView* view)
    {
        constexpr State (QAbstractItemView::*read)() const = &ViewState::state;
        return (view->*read)() == EditingState;
    }
};

} // namespace

namespace OpenEditors {

void commit(QWidget* root)
{
    if (!root)
        return;
    QList<QAbstractItemView*> views = root->findChildren<QAbstractItemView*>();
    if (auto* view = qobject_cast<QAbstractItemView*>(root))
        views.prepend(view);
    for (QAbstractItemView* view : views) {
        // An editor the user opened on the current cell; cell widgets and
        // persistent editors stay.
        const QModelIndex index = view->currentIndex();
        if (!index.isValid() || !ViewState::editing(view))
            continue;
        QWidget* editor = view->indexWidget(index);
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
        if (!editor || !delegate)
            continue;
        // The signals a delegate sends when its editor loses the focus.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    for (QAbstractSpinBox* box : root->findChildren<QAbstractSpinBox*>())
        box->interpretText();
}

} // namespace OpenEditors
