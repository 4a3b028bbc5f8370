/*
 * Moves items between two paired lists by copying an item into the partner and then deleting it
 * here. Every route, whether a double click, a drop of the selection or a move of all, ends in
 * MoveItem, whose result tells the caller if the item left. Rows shift as items leave, so the
 * callers choose their order with care.
 */
#include "Win/TransferListBox.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kDataRole = Qt::UserRole;

} // namespace

CTransferListBox::CTransferListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

int32_t CTransferListBox::AddItem(const QString& text, uint32_t data)
{
    auto* item = new QListWidgetItem(text);
    // Stored as the 64-bit type that ItemData reads back before narrowing it.
    item->setData(kDataRole, static_cast<qulonglong>(data));
    addItem(item);
    const int index = row(item);
    return index < 0 ? -1 : index;
}

uint32_t CTransferListBox::ItemData(int index) const
{
    const QListWidgetItem* it = item(index);
    // A missing row gives 0, which can't be told from an item whose data is 0.
    return it ? static_cast<uint32_t>(it->data(kDataRole).toULongLong()) : 0;
}

// Returns 0 and changes nothing without a partner, for a row that doesn't exist or for an item
// with empty text.
int32_t CTransferListBox::MoveItem(int index)
{
    QListWidgetItem* it = item(index);
    if (!m_partner || !it || it->text().isEmpty())
        return 0;
    const int added = m_partner->AddItem(it->text(), ItemData(index));
    if (added < 0)
        return 0;
    QListWidgetItem* taken = takeItem(index);
    if (!taken) {
        // The item must not end up in both lists.
        delete m_partner->takeItem(added);
        return 0;
    }
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete taken;
    if (hasFocus() && count() > 0)
        setCurrentRow(std::clamp(index, 0, count() - 1), QItemSelectionModel::NoUpdate);
    m_partner->clearSelection();
    return 1;
}

void CTransferListBox::MoveSelected()
{
    if (!m_partner)
        return;
    std::vector<int> rows;
    // The rows are copied first because each move alters the selection.
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    setUpdatesEnabled(false);
    m_partner->setUpdatesEnabled(false);
    // Goes from the bottom up so the rows still to move keep their numbers: with 1 and 3 selected,
    // moving 1 first would turn 3 into 2.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r)
        MoveItem(*r);
    setUpdatesEnabled(true);
    m_partner->setUpdatesEnabled(true);
    viewport()->update();
    m_partner->viewport()->update();
}

// Needs a partner, which the caller checks.
void CTransferListBox::MoveAll()
{
    setUpdatesEnabled(false);
    m_partner->setUpdatesEnabled(false);
    // Taking row 0 each time keeps the items in order. An item that won't move ends the loop,
    // which would otherwise never finish.
    while (count() > 0 && MoveItem(0)) {
    }
    setUpdatesEnabled(true);
    m_partner->setUpdatesEnabled(true);
    viewport()->update();
    m_partner->viewport()->update();
}

bool CTransferListBox::OverPartner(const QPoint& local) const
{
    if (!m_partner)
        return false;
    // The two lists have separate coordinates, so they are compared on the screen.
    const QPoint global = viewport()->mapToGlobal(local);
    return QRect(m_partner->mapToGlobal(QPoint(0, 0)), m_partner->size()).contains(global);
}

void CTransferListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (m_partner && count() > 0)
            MoveAll();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const QModelIndex at = indexAt(event->position().toPoint());
        const int caret = at.isValid() ? at.row() : -1;
        // After a move the base class is skipped, since the clicked item is gone.
        if (caret >= 0 && MoveItem(caret))
            return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void CTransferListBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes its own handling of the release before rows are removed.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_partner && !selectedItems().isEmpty() &&
        OverPartner(event->position().toPoint())) {
        MoveSelected();
        clearSelection();
    }
}

void CTransferListBox::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging over the partner leaves the selection as it is.
    if ((event->buttons() & Qt::LeftButton) && m_partner && !selectedItems().isEmpty() &&
        OverPartner(event->position().toPoint())) {
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}
