// The tree kind ("SysTreeView32"): items of one text each, kept sorted among their siblings,
// with a picture from the tree's image list and a children flag that gives a folder its expand
// button before anything has been read into it. The window learns what the person does through
// the tree's notifications, as the phone's WM_NOTIFY carries them: an item about to expand or
// collapse and one that has (TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, in that order), and a tap or
// double tap anywhere in the tree (NM_CLICK, NM_DBLCLK), which the window places with the tap's
// position (LastMessagePos) and HitTest, as GetMessagePos and TVM_HITTEST do.
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "platform/base/Types.h"
#include "ui/ImageList.h"

namespace ui {

constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int TVN_ITEMEXPANDING = -454;
constexpr int TVN_ITEMEXPANDED = -455;
constexpr UINT TVE_COLLAPSE = 1;
constexpr UINT TVE_EXPAND = 2;

using TreeItem = QTreeWidgetItem;

struct TreeNotification {
    int code;
    UINT action;     // TVE_EXPAND or TVE_COLLAPSE for the two expanding codes, else 0
    TreeItem* item;  // the item expanding or collapsing; null for a tap
};

// The tree's own style bits.
constexpr DWORD TVS_HASBUTTONS = 0x0001;   // expand buttons before items that have children
constexpr DWORD TVS_HASLINES = 0x0002;     // dotted lines join items to their parents
constexpr DWORD TVS_LINESATROOT = 0x0004;  // and the top-level items to each other

class TreeControl final : public QTreeWidget {
  public:
    TreeControl(DWORD style, int scale, QWidget* parent);

    // TVM_SETIMAGELIST: the pictures of the items, by index, drawn at the layout's scale.
    void SetImageList(ImageList list);

    // TVM_INSERTITEM with TVI_SORT: the new item among its siblings (parent null: the top
    // level) in the order of their texts, letter case aside.
    TreeItem* InsertItem(TreeItem* parent, const QString& text, int picture, bool children);
    // The children flag (TVIF_CHILDREN): whether the item shows an expand button while it has no
    // children.
    void SetChildrenFlag(TreeItem* item, bool children);
    bool HasExpandButton(const TreeItem* item) const;
    // TVIF_IMAGE with TVIF_SELECTEDIMAGE: both pictures of the item.
    void SetPicture(TreeItem* item, int picture);
    int Picture(const TreeItem* item) const;
    // TVM_DELETEITEM of every child.
    void DeleteChildren(TreeItem* item);

    // The texts of the item and its ancestors from the top down, joined by "\"; an item whose
    // text is "\" (the root of a file system) stands for the leading "\" alone.
    static QString ItemPath(const TreeItem* item);
    // The item of that path, letter case aside when no item has it exactly; null when none.
    TreeItem* ItemAtPath(const QString& path) const;

    // The screen position of the last tap in the tree (GetMessagePos).
    QPoint LastMessagePos() const { return lastMessagePos_; }
    // ScreenToClient of the tree: a screen position in the tree's client area.
    QPoint ScreenToClient(const QPoint& screen) const;
    // TVM_HITTEST: the item whose row holds the point of the client area, or null.
    TreeItem* HitTest(const QPoint& point) const;

    // A person's finger: a tap (or double tap) on the item's text, or on empty space below the
    // items when item is null; a tap on the item's expand button. Each goes through the tree's
    // own handling of the touch, notifications included. False when there is no such place.
    bool Tap(TreeItem* item, bool twice);
    bool TapExpandButton(TreeItem* item);

    std::function<void(const TreeNotification&)> notify;

  protected:
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void Notify(int code, UINT action, TreeItem* item);
    void TouchAt(const QPoint& viewportPoint, bool twice);

    DWORD style_;
    int scale_;
    std::vector<QIcon> pictures_;
    QPoint lastMessagePos_;
    bool secondTouch_ = false;
};

}  // namespace ui
