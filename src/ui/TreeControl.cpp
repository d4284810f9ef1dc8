#include "ui/TreeControl.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace ui {

namespace {

constexpr int kPictureRole = Qt::UserRole;

// A strict order: texts that differ only in letter case come before each other in neither
// direction, which is why InsertItem places an equal text after those already there.
bool Before(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// The held argument is the button state after the event, so a press passes LeftButton and a
// release NoButton. Delivery is synchronous: the handlers have run, notifications included, when
// this returns.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& point, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)), Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

TreeControl::TreeControl(DWORD style, int scale, QWidget* parent)
    : QTreeWidget(parent), style_(style), scale_(scale) {
    setHeaderHidden(true);
    setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    setIndentation(16 * scale);
    setUniformRowHeights(true);
    // A name wider than the tree makes it scroll sideways, as the phone's tree does, rather than
    // end in an ellipsis. The header measures the rows in view, so a large folder costs no more.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Expanding and collapsing are the person's: a double tap toggles as on the phone, and the
    // window hears of each change through the notifications.
    connect(this, &QTreeWidget::itemExpanded, this, [this](TreeItem* item) {
        Notify(TVN_ITEMEXPANDING, TVE_EXPAND, item);
        Notify(TVN_ITEMEXPANDED, TVE_EXPAND, item);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](TreeItem* item) {
        Notify(TVN_ITEMEXPANDING, TVE_COLLAPSE, item);
        Notify(TVN_ITEMEXPANDED, TVE_COLLAPSE, item);
    });
}

// The pictures are drawn at the layout's scale, pixel for pixel larger, as the rest of the
// window is.
void TreeControl::SetImageList(ImageList list) {
    const QSize size = list.PictureSize() * scale_;
    setIconSize(size);
    // Items keep the icon they were given earlier; a new list shows on them only after SetPicture
    // is called again.
    pictures_.clear();
    for (int i = 0; i < list.Count(); ++i)
        pictures_.push_back(
            QIcon(list.Picture(i).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// The phone's tree: dotted lines from each item to its parent and on to its next sibling, and
// a boxed plus or minus on the item's line where it can be expanded or collapsed.
void TreeControl::drawBranches(QPainter* painter, const QRect& rect,
                               const QModelIndex& index) const {
    const TreeItem* item = itemFromIndex(index);
    if (!item)
        return;
    const int cell = indentation();
    const int middle = rect.top() + rect.height() / 2;
    auto hasNextSibling = [this](const TreeItem* at) {
        const TreeItem* parent = at->parent();
        const int position = parent ? parent->indexOfChild(const_cast<TreeItem*>(at))
                                    : indexOfTopLevelItem(const_cast<TreeItem*>(at));
        const int count = parent ? parent->childCount() : topLevelItemCount();
        return position + 1 < count;
    };
    auto hasPreviousSibling = [this](const TreeItem* at) {
        const TreeItem* parent = at->parent();
        return (parent ? parent->indexOfChild(const_cast<TreeItem*>(at))
                       : indexOfTopLevelItem(const_cast<TreeItem*>(at))) > 0;
    };
    // QRect::right() is the last pixel inside, hence the + 1. With a 32 pixel wide area starting
    // at 0 and a cell of 16, own is 16 and centre is 24.
    const int own = rect.right() + 1 - cell;  // the item's own cell
    const int centre = own + cell / 2;
    painter->save();
    if (style_ & TVS_HASLINES) {
        QPen dotted(QColor(0x80, 0x80, 0x80), scale_, Qt::DotLine);
        painter->setPen(dotted);
        // The lines of the ancestors that have more siblings below run through this row.
        int left = own;
        for (const TreeItem* up = item->parent(); up; up = up->parent()) {
            left -= cell;
            // Without TVS_LINESATROOT the top level has no cell in the area, so the walk ends once
            // it passes the left edge.
            if (left < rect.left() && !(style_ & TVS_LINESATROOT))
                break;
            // An ancestor without a later sibling gets no line here, as it would lead to nothing.
            if (hasNextSibling(up))
                painter->drawLine(left + cell / 2, rect.top(), left + cell / 2, rect.bottom());
        }
        const bool joined = item->parent() || (style_ & TVS_LINESATROOT);
        if (joined) {
            painter->drawLine(centre, middle, own + cell, middle);
            // A child's line goes up to its parent or previous sibling. Only the first top-level
            // item has nothing above it and leaves this half out.
            if (item->parent() || hasPreviousSibling(item))
                painter->drawLine(centre, rect.top(), centre, middle);
            if (hasNextSibling(item))
                painter->drawLine(centre, middle, centre, rect.bottom());
        }
    }
    // Drawn after the lines, so that the filled box covers their crossing.
    if ((style_ & TVS_HASBUTTONS) && HasExpandButton(item)) {
        const int half = 4 * scale_;
        const QRect box(centre - half, middle - half, 2 * half, 2 * half);
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), scale_));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(QPen(palette().color(QPalette::Text), scale_));
        // The + 1 makes up for right() being left + width - 1. At scale 1 the stroke runs from
        // left + 2 to left + 6, even on both sides of the centre at left + 4.
        painter->drawLine(box.left() + 2 * scale_, middle, box.right() - 2 * scale_ + 1, middle);
        if (!item->isExpanded())
            painter->drawLine(centre, box.top() + 2 * scale_, centre,
                              box.bottom() - 2 * scale_ + 1);
    }
    painter->restore();
}

// The parent, or the tree for a top-level item, owns the new item from here on. The search relies
// on the siblings being sorted already, so an item's text must not be changed in a way that breaks
// their order.
TreeItem* TreeControl::InsertItem(TreeItem* parent, const QString& text, int picture,
                                  bool children) {
    auto* item = new TreeItem(QStringList{text});
    SetPicture(item, picture);
    SetChildrenFlag(item, children);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    auto sibling = [&](int i) { return parent ? parent->child(i) : topLevelItem(i); };
    // A folder is read in sorted order, so the place is most often the end.
    int place = count;
    if (count > 0 && Before(text, sibling(count - 1)->text(0))) {
        // The last sibling is known to come after the text, so the place is always within
        // low..high. Inserting "d" into "a", "c", "e" starts with 0..2; "d" is not before "c" at
        // 1, so low becomes 2 and "d" lands ahead of "e".
        int low = 0, high = count - 1;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (Before(text, sibling(middle)->text(0)))
                high = middle;
            else
                low = middle + 1;
        }
        place = low;
    }
    if (parent)
        parent->insertChild(place, item);
    else
        insertTopLevelItem(place, item);
    return item;
}

// Clearing the flag does not hide the button of an item that still has children; HasExpandButton
// applies the same rule.
void TreeControl::SetChildrenFlag(TreeItem* item, bool children) {
    item->setChildIndicatorPolicy(children ? TreeItem::ShowIndicator
                                           : TreeItem::DontShowIndicatorWhenChildless);
}

bool TreeControl::HasExpandButton(const TreeItem* item) const {
    return item->childIndicatorPolicy() == TreeItem::ShowIndicator || item->childCount() > 0;
}

// The index is stored even when no picture has it, so Picture returns what was set while the item
// shows an empty icon.
void TreeControl::SetPicture(TreeItem* item, int picture) {
    item->setData(0, kPictureRole, picture);
    item->setIcon(0, picture >= 0 && picture < static_cast<int>(pictures_.size())
                         ? pictures_[static_cast<std::size_t>(picture)]
                         : QIcon());
}

int TreeControl::Picture(const TreeItem* item) const {
    return item->data(0, kPictureRole).toInt();
}

// The children are detached before they are deleted, along with everything below them, so pointers
// to them must not be kept. The item's children flag stays as it was.
void TreeControl::DeleteChildren(TreeItem* item) {
    qDeleteAll(item->takeChildren());
}

QString TreeControl::ItemPath(const TreeItem* item) {
    QString path;
    // Built from the item upwards. For "Start" under "Windows" under "\" the path grows from
    // "Start" to "Windows\Start" to "\Windows\Start"; the root's text is its own separator.
    for (const TreeItem* at = item; at; at = at->parent()) {
        const QString text = at->text(0);
        if (text == QLatin1String("\\"))
            path.prepend(text);
        else
            path.prepend(path.isEmpty() || path.startsWith(QLatin1Char('\\')) ? text : text + '\\');
    }
    return path;
}

TreeItem* TreeControl::ItemAtPath(const QString& path) const {
    TreeItem* found = nullptr;
    // The whole tree is searched for an exact match first, so an item further down with the right
    // letter case wins over an earlier one that differs in case.
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (QTreeWidgetItemIterator it(const_cast<TreeControl*>(this)); *it && !found; ++it)
            if (QString::compare(ItemPath(*it), path, sensitivity) == 0)
                found = *it;
        if (found)
            break;
    }
    return found;
}

QPoint TreeControl::ScreenToClient(const QPoint& screen) const {
    return viewport()->mapFromGlobal(screen);
}

TreeItem* TreeControl::HitTest(const QPoint& point) const {
    return itemAt(point);
}

bool TreeControl::Tap(TreeItem* item, bool twice) {
    QPoint point;
    if (item) {
        scrollToItem(item);
        const QRect row = visualItemRect(item);
        // An item without a visible row has no valid rectangle, and so nowhere to tap.
        if (!row.isValid())
            return false;
        point = row.center();
    } else {
        // Empty space is at the bottom of the tree, unless the items fill it.
        point = QPoint(viewport()->width() / 2, viewport()->height() - 2);
        if (itemAt(point))
            return false;
    }
    TouchAt(point, twice);
    return true;
}

bool TreeControl::TapExpandButton(TreeItem* item) {
    // Half an indentation left of the row is the centre drawBranches uses: with cells of 16
    // pixels, 8 pixels before the row's left edge.
    if (!HasExpandButton(item))
        return false;
    scrollToItem(item);
    const QRect row = visualItemRect(item);
    if (!row.isValid())
        return false;
    // The button sits in the indentation before the item's own row.
    TouchAt(QPoint(row.left() - indentation() / 2, row.center().y()), false);
    return true;
}

void TreeControl::TouchAt(const QPoint& point, bool twice) {
    QWidget* surface = viewport();
    SendMouse(surface, QEvent::MouseButtonPress, point, Qt::LeftButton);
    SendMouse(surface, QEvent::MouseButtonRelease, point, Qt::NoButton);
    // Qt reports the second press of a double click as MouseButtonDblClick in place of a press, so
    // the sequence is press, release, double click, release.
    if (twice) {
        SendMouse(surface, QEvent::MouseButtonDblClick, point, Qt::LeftButton);
        SendMouse(surface, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
}

// The first touch of a double tap is a tap; the second one is the double tap alone.
void TreeControl::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // Reads and clears the flag in one step, so only the release that ends a double tap is
    // swallowed. A double tap thus gives NM_CLICK and then NM_DBLCLK, without a second NM_CLICK.
    if (std::exchange(secondTouch_, false))
        return;
    // Stored before Notify, because the window asks for LastMessagePos from inside the callback.
    lastMessagePos_ = event->globalPosition().toPoint();
    Notify(NM_CLICK, 0, nullptr);
}

void TreeControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class toggles the item here, so the expanding notifications reach the window before
    // NM_DBLCLK.
    QTreeWidget::mouseDoubleClickEvent(event);
    secondTouch_ = true;
    lastMessagePos_ = event->globalPosition().toPoint();
    Notify(NM_DBLCLK, 0, nullptr);
}

void TreeControl::Notify(int code, UINT action, TreeItem* item) {
    // An empty std::function throws when called, so without a listener the notification is
    // dropped.
    if (notify)
        notify(TreeNotification{code, action, item});
}

}  // namespace ui
