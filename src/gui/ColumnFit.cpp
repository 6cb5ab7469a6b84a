/*
 * Translates the model's signals into edits of widths_, which must match the model's rows one for
 * one. Growth reaches widest_ and the column at once; when a row that set widest_ shrinks or goes,
 * widest_ stays too large until the timer runs Rescan. A handler whose row numbers do not fit
 * widths_ gives up the edit and calls MeasureAll.
 */
#include "ColumnFit.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace cw {

namespace {

// A shrunk widest row is looked for again this often at most.
constexpr int kRescanMs = 250;

} // namespace

// The view must already have its model, since the signals are connected to that model object once.
ColumnFit::ColumnFit(QTableView& view, int column) : QObject(&view), view_(view), column_(column) {
    rescan_.setSingleShot(true);
    rescan_.setInterval(kRescanMs);
    connect(&rescan_, &QTimer::timeout, this, [this] { Rescan(); });
    QAbstractItemModel* model = view.model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (from.column() <= column_ && to.column() >= column_)
                    RowsChanged(from.row(), to.row());
            });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Only top-level rows have an entry in widths_; child rows are ignored.
                if (!parent.isValid())
                    RowsInserted(first, last);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    RowsRemoved(first, last);
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { MeasureAll(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { MeasureAll(); });
    MeasureAll();
}

int ColumnFit::Measure(int row) {
    ++measured_;
    const QString text = view_.model()->index(row, column_).data(Qt::DisplayRole).toString();
    return text.isEmpty() ? 0 : view_.fontMetrics().horizontalAdvance(text);
}

void ColumnFit::MeasureAll() {
    const int rows = view_.model()->rowCount();
    widths_.assign(static_cast<size_t>(rows), 0);
    for (int row = 0; row < rows; ++row)
        widths_[static_cast<size_t>(row)] = Measure(row);
    // The scan follows right away, so a pending one has nothing left to do.
    rescan_.stop();
    Rescan();
}

void ColumnFit::RowsChanged(int first, int last) {
    if (first < 0 || static_cast<size_t>(last) >= widths_.size()) {
        MeasureAll(); // out of step with the model: start afresh
        return;
    }
    bool shrunk = false;
    for (int row = first; row <= last; ++row) {
        int& kept = widths_[static_cast<size_t>(row)];
        const int width = Measure(row);
        // With widths 50 and 80, the second row going to 60 sets this, and widest_ remains 80
        // until Rescan finds 60. A row below the widest can shrink without any scan.
        shrunk = shrunk || (kept == widest_ && width < kept);
        kept = width;
        widest_ = std::max(widest_, width);
    }
    // A running timer is not restarted; otherwise a steady stream of changes would put the scan
    // off for ever.
    if (shrunk && !rescan_.isActive())
        rescan_.start();
    Widen();
}

void ColumnFit::RowsInserted(int first, int last) {
    if (first < 0 || static_cast<size_t>(first) > widths_.size()) {
        MeasureAll();
        return;
    }
    std::vector<int> added;
    added.reserve(static_cast<size_t>(last - first + 1));
    for (int row = first; row <= last; ++row)
        added.push_back(Measure(row));
    // Inserting at the same position shifts the later rows' widths just as the model shifted its
    // rows.
    widths_.insert(widths_.begin() + first, added.begin(), added.end());
    widest_ = std::max(widest_, *std::max_element(added.begin(), added.end()));
    Widen();
}

void ColumnFit::RowsRemoved(int first, int last) {
    if (first < 0 || static_cast<size_t>(last) >= widths_.size()) {
        MeasureAll();
        return;
    }
    const auto from = widths_.begin() + first;
    const auto to = widths_.begin() + last + 1;
    // A tie counts as well: removing one of two rows 80 wide schedules a scan, which finds 80
    // again.
    const bool widestGone = std::find(from, to, widest_) != to;
    widths_.erase(from, to);
    if (widestGone && !rescan_.isActive())
        rescan_.start();
}

void ColumnFit::Rescan() {
    widest_ = widths_.empty() ? 0 : *std::max_element(widths_.begin(), widths_.end());
    Widen();
}

void ColumnFit::Widen() {
    // No text to show, so the column keeps the width it has.
    if (widest_ == 0)
        return;
    // The cell's margins and the grid line.
    const int needed =
        widest_ + 2 * view_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view_) + 12;
    // A widest text of 100 with a style margin of 3 needs 100 + 6 + 12 = 118; a column already at
    // 150 is left alone.
    if (view_.columnWidth(column_) < needed)
        view_.setColumnWidth(column_, needed);
}

} // namespace cw
