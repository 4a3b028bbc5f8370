#pragma once

// A multiple-selection list paired with a partner list: an item moves to the
// partner, text and 32-bit data together, on a double click, by dragging the
// selection onto the partner, or all of them on a right double click.
// Without a partner it is a plain list.

#include <QListWidget>

#include <cstdint>

class CTransferListBox : public QListWidget
{
public:
    explicit CTransferListBox(QWidget* parent = nullptr);

    void SetPartner(CTransferListBox* partner) { m_partner = partner; }
    CTransferListBox* Partner() const { return m_partner; }

    // The new item's index, -1 when it could not be added.
    int32_t AddItem(const QString& text, uint32_t data);
    uint32_t ItemData(int index) const;
    // 1 when the item moved.
    int32_t MoveItem(int index);
    void MoveSelected();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool OverPartner(const QPoint& local) const;
    void MoveAll();

    CTransferListBox* m_partner = nullptr;
};
