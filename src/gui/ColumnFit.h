// Keeps one column of a list view at least as wide as its longest text, at a
// cost per changed row that does not grow with the list: the width of every
// row's text is kept, so a change measures that row alone. Only when the
// widest row becomes narrower is the widest looked for again, among the kept
// widths and at most a few times a second. The column never narrows of
// itself (a user's wider column stays); a column made narrower by hand
// widens again at the next change.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <vector>

class QTableView;

namespace cw {

class ColumnFit final : public QObject {
    Q_OBJECT
public:
    // Follows the view's model as it is now; the view outlives this object.
    ColumnFit(QTableView& view, int column);

    // How many row texts were measured so far.
    int64_t MeasuredRows() const { return measured_; }
    // The widest text's width, as far as the kept widths know it.
    int Widest() const { return widest_; }

private:
    int Measure(int row);
    void MeasureAll();
    void RowsChanged(int first, int last);
    void RowsInserted(int first, int last);
    void RowsRemoved(int first, int last);
    // The widest among the kept widths, the column widened to show it.
    void Rescan();
    void Widen();

    QTableView& view_;
    const int column_;
    std::vector<int> widths_; // per row, in the model's order
    int widest_ = 0;
    int64_t measured_ = 0;
    QTimer rescan_;
};

} // namespace cw
