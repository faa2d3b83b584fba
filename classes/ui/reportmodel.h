#pragma once
// The rows and columns behind a CReportCtrl: cell texts (Windows-1252, as shown), images, check
// marks, the row data records and the column titles and alignments. The list decides what goes
// in; the model keeps it and answers the view.

#include "reportrowdata.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Column alignments as the list's callers give them.
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

class CReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Cell {
        std::string text;
        int image = 0;
        // Sub-items show an image only once one is set.
        bool imageSet = false;
        // The text is asked of the text callback whenever it is shown.
        bool callbackText = false;
    };
    struct Row {
        std::vector<Cell> cells;
        std::unique_ptr<CReportRowData> data;
        bool checked = false;
    };
    struct Column {
        QString title;
        int format = LVCFMT_LEFT;
        // A caller value kept with the column.
        long long param = 0;
    };

    explicit CReportModel(QObject* parent = nullptr);
    ~CReportModel() override;

    // The desktop's window and window-text colours, the cells' defaults.
    static ColorRef windowColor();
    static ColorRef windowTextColor();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool validCell(int row, int column) const;
    Row& row(int r) { return rows_[static_cast<std::size_t>(r)]; }
    const Row& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
    Column& column(int c) { return columns_[static_cast<std::size_t>(c)]; }
    const Column& column(int c) const { return columns_[static_cast<std::size_t>(c)]; }

    // Inserts a column at the position (0 to the count); every row gets the cell given.
    void insertColumnAt(int position, Column column, const CReportCellData& cell);
    void removeColumnAt(int position);
    // Inserts the row (its cells and data already one per column) at the position (0 to the
    // count).
    void insertRowAt(int position, Row row);
    void removeRowAt(int position);
    // Removes every row whose value (one per row) the test picks. Selection and focus are the
    // caller's to put back.
    void removeMatching(const std::vector<int>& values, const std::function<bool(int)>& pick);
    void removeAllRows();
    // Moves one row; the view's selection and focus move with it.
    void moveRowTo(int from, int to);
    // Puts the rows in a new order: order[i] is the index of the row that goes to position i.
    // Selection and focus travel with their rows.
    void reorderRows(const std::vector<int>& order);

    void setCellText(int row, int column, std::string text);
    void setColumnTitle(int column, const QString& title);
    void setColumnFormat(int column, int format);
    // Tells the view that cells, a row or every cell changed in a way it must show.
    void cellChanged(int row, int column);
    void rowChanged(int row);
    void allChanged();

    void setCheckBoxes(bool on);
    bool checkBoxes() const { return checkBoxes_; }
    void setAlternateRowColor(ColorRef colour);
    ColorRef alternateRowColor() const { return alternate_; }
    void setSmallImages(const QList<QIcon>& images);
    // Supplies the text of cells marked for it: (row, column) -> Windows-1252 text.
    void setTextCallback(std::function<std::string(int row, int column)> callback);

    // The text shown in a cell (asked of the callback where the cell says so).
    std::string shownText(int row, int column) const;

private:
    // More runs of removed rows than this rebuild the rows in one step.
    static constexpr int kRemovalRuns = 16;

    std::vector<Row> rows_;
    std::vector<Column> columns_;
    bool checkBoxes_ = false;
    ColorRef alternate_ = kNoColor;
    QList<QIcon> images_;
    std::function<std::string(int, int)> textCallback_;
};
