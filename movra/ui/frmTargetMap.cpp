#include "movra/ui/frmTargetMap.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "common/core/TextFile.h"
#include "common/ui/Accessibility.h"
#include "common/ui/NamedControls.h"
#include "common/ui/PictureFile.h"
#include "common/ui/QtHelpers.h"
#include "movra/ui/TargetMapPicture.h"

namespace velmora::movra {

namespace {

constexpr const char* kTitle = "Target Map";
constexpr const char* kTableFilter = "Target table (*.csv)|*.csv";
constexpr const char* kMapFilter = "Target map (*.png)|*.png";
// The figure as a number, or a text column's text, for sorting.
constexpr int kValueRole = Qt::UserRole;
constexpr int kTargetRole = Qt::UserRole + 1;  // index into the analysis' targets
constexpr double kMinDevicePixelRatio = 0.5;
constexpr double kMaxDevicePixelRatio = 8;

// Texts as a reader orders them: runs of digits by their number ("9" before
// "10", "09:30" before "10:00"), everything else by letter, case aside.
bool readerLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype iEnd = i, jEnd = j;
            while (iEnd < a.size() && a[iEnd].isDigit()) ++iEnd;
            while (jEnd < b.size() && b[jEnd].isDigit()) ++jEnd;
            QStringView x = QStringView(a).mid(i, iEnd - i), y = QStringView(b).mid(j, jEnd - j);
            while (x.size() > 1 && x.front() == u'0') x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0') y = y.mid(1);
            if (x.size() != y.size()) return x.size() < y.size();
            if (const int order = x.compare(y); order != 0) return order < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y) return x < y;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

// Sorts numbers as numbers and texts as a reader would; targets without a
// figure stay at the end in either order.
class FigureOrder : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const QVariant a = left.data(kValueRole), b = right.data(kValueRole);
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            return readerLess(a.toString(), b.toString());
        if (a.isValid() != b.isValid()) {
            // The proxy turns the comparison round for a descending order, so
            // the answer turns too, keeping the figureless rows last.
            return a.isValid() == (sortOrder() == Qt::AscendingOrder);
        }
        return a.isValid() && a.toDouble() < b.toDouble();
    }
};

// The exception marks are chosen from a list.
class ExceptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* list = new QComboBox(parent);
        list->setObjectName("cmbException");
        list->setAccessibleName("wcag_exception");
        for (SizeException exception : allExceptions()) {
            const QString key = exceptionKey(exception);
            list->addItem(key.isEmpty() ? QString("(none)") : key, key);
        }
        return list;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* list = static_cast<QComboBox*>(editor);
        list->setCurrentIndex(std::max(0, list->findData(index.data(Qt::DisplayRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData().toString(), Qt::DisplayRole);
    }
};

// A cell's text and sort value.
void setCell(QStandardItem* item, const AnalysisColumn& column, const TargetFigures& figures) {
    const QString text = qs(column.text(figures));
    item->setText(text);
    const std::optional<double> value = column.sortValue ? column.sortValue(figures) : std::nullopt;
    if (value) item->setData(*value, kValueRole);
    else if (!column.sortValue) item->setData(text, kValueRole);
    else item->setData(QVariant(), kValueRole);
}

}  // namespace

// The map scaled to the space it has, keeping its proportions.
class MapView : public QWidget {
public:
    explicit MapView(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName("picMap");
        setAccessibleName("Target map");
        setMinimumSize(320, 220);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setImage(const QImage& image) {
        m_image = image;
        update();
    }
    QSize sizeHint() const override { return QSize(1024, 691); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(rect().center());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

frmTargetMap::frmTargetMap(QImage picture, TargetAnalysis analysis, MessageService& messages,
                           FileDialogService& dialog, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_picture(std::move(picture)),
      m_analysis(std::move(analysis)),
      m_columns(analysisColumns(m_analysis)),
      m_messages(messages),
      m_dialog(dialog) {
    setObjectName("frmTargetMap");
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);

    m_cmbMeasure = new QComboBox;
    m_cmbMeasure->setObjectName("cmbMeasure");
    for (TargetMeasure measure : colouringsOf(m_analysis))
        m_cmbMeasure->addItem(measureInfo(measure).title, static_cast<int>(measure));
    auto* lblMeasure = label("Colour by:");
    lblMeasure->setBuddy(m_cmbMeasure);

    // Layout pixels per CSS pixel of the screenshot the layout was taken on.
    m_spnDpr = new QDoubleSpinBox;
    m_spnDpr->setObjectName("spnDpr");
    m_spnDpr->setAccessibleName("Device pixel ratio");
    m_spnDpr->setToolTip("Screenshot pixels per CSS pixel: 1 for an ordinary desktop screenshot, 2 or 3 for most phones");
    m_spnDpr->setDecimals(2);
    m_spnDpr->setRange(kMinDevicePixelRatio, kMaxDevicePixelRatio);
    m_spnDpr->setSingleStep(0.25);
    m_spnDpr->setKeyboardTracking(false);  // a ratio being typed is not checked digit by digit
    m_spnDpr->setValue(m_analysis.devicePixelRatio);
    auto* lblDpr = label("Device pixel ratio:");
    lblDpr->setBuddy(m_spnDpr);

    m_lblSizeSummary = label(QString(), "lblSizeSummary");

    auto* cmdSaveTable = button("Save Table as CSV", "cmdSaveTable");
    auto* cmdSaveMap = button("Save Map as PNG", "cmdSaveMap");
    connect(m_cmbMeasure, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    connect(m_spnDpr, &QDoubleSpinBox::valueChanged, this, [this](double ratio) {
        applyTargetSizeRules(m_analysis, ratio);
        refreshSizeRules();
        redraw();
    });
    connect(cmdSaveTable, &QPushButton::clicked, this, [this] { saveTable(); });
    connect(cmdSaveMap, &QPushButton::clicked, this, [this] { saveMap(); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(lblMeasure);
    bar->addWidget(m_cmbMeasure);
    bar->addSpacing(16);
    bar->addWidget(lblDpr);
    bar->addWidget(m_spnDpr);
    bar->addStretch();
    bar->addWidget(cmdSaveTable);
    bar->addWidget(cmdSaveMap);

    m_view = new MapView;
    m_model = new QStandardItemModel(this);
    m_sorted = new FigureOrder(this);
    m_sorted->setSourceModel(m_model);
    m_table = new QTableView;
    m_table->setObjectName("tblTargets");
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder);  // the layout's order until a header is clicked
    // Only the exception marks are edited: double-click, F2 or a click on the
    // selected cell opens their list.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // One Tab stop; the arrow keys move inside. It is the map's text: a screen
    // reader reads it row by row.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName("Targets and their figures");
    m_table->setAccessibleDescription("One row per target of the map, in the layout's order until a header is "
                                      "clicked or S is pressed; the arrow keys move through it.");
    // The keyboard's way to a header click: S sorts by the current column, S
    // again the other way.
    m_table->installEventFilter(this);
    fillTable();
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) { onItemChanged(item); });

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_view);
    split->addWidget(m_table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_lblSizeSummary);
    refreshSizeRules();
    redraw();

    // The map over about a third of the table's rows, within the screen.
    QSize wanted(1200, 980);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(wanted);
    split->setSizes({wanted.height() * 3 / 5, wanted.height() * 2 / 5});
    closeOnEscape(this);
}

frmTargetMap::~frmTargetMap() = default;

bool frmTargetMap::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_S && key->modifiers() == Qt::NoModifier) {
            const int column = std::max(0, m_table->currentIndex().column());
            QHeaderView* header = m_table->horizontalHeader();
            const bool again = header->sortIndicatorSection() == column && header->isSortIndicatorShown();
            const Qt::SortOrder order = again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                            ? Qt::DescendingOrder
                                            : Qt::AscendingOrder;
            m_table->sortByColumn(column, order);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TargetMeasure frmTargetMap::measure() const {
    return static_cast<TargetMeasure>(m_cmbMeasure->currentData().toInt());
}

std::vector<SizeException> frmTargetMap::exceptionsFor(const LayoutState& layout) const {
    if (static_cast<std::size_t>(std::max<int>(layout.TargetCount, 0)) != m_analysis.targets.size()) return {};
    std::vector<SizeException> marks;
    for (const TargetFigures& figures : m_analysis.targets) {
        const bool same = layout.TargetList.at(static_cast<std::size_t>(figures.row)) == figures.target &&
                          targetName(layout, figures.row) == figures.name;
        if (!same) return {};
        marks.push_back(figures.exception);
    }
    return marks;
}

int frmTargetMap::columnOf(const QString& header) const {
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (qs(m_columns[c].header) == header) return static_cast<int>(c);
    return -1;
}

void frmTargetMap::fillTable() {
    QStringList headers;
    for (const AnalysisColumn& column : m_columns) headers << qs(column.header);
    m_model->setHorizontalHeaderLabels(headers);
    for (std::size_t i = 0; i < m_analysis.targets.size(); ++i) {
        const TargetFigures& figures = m_analysis.targets[i];
        QList<QStandardItem*> row;
        for (const AnalysisColumn& column : m_columns) {
            auto* item = new QStandardItem;
            setCell(item, column, figures);
            item->setEditable(column.exceptionMark);
            item->setTextAlignment((column.sortValue ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            row << item;
        }
        row.front()->setData(static_cast<qulonglong>(i), kTargetRole);
        m_model->appendRow(row);
    }
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].exceptionMark) m_table->setItemDelegateForColumn(static_cast<int>(c), new ExceptionDelegate(m_table));
    m_table->resizeColumnsToContents();
}

void frmTargetMap::refreshSizeRules() {
    // Only the size-rule cells change, which onItemChanged passes over.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const auto index = static_cast<std::size_t>(m_model->item(r, 0)->data(kTargetRole).toULongLong());
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].sizeRule) setCell(m_model->item(r, static_cast<int>(c)), m_columns[c], m_analysis.targets[index]);
    }
    m_lblSizeSummary->setText(qs(sizeRuleSummary(m_analysis)));
}

void frmTargetMap::onItemChanged(QStandardItem* item) {
    if (m_filling || !m_columns.at(static_cast<std::size_t>(item->column())).exceptionMark) return;
    const auto index = static_cast<std::size_t>(m_model->item(item->row(), 0)->data(kTargetRole).toULongLong());
    const std::optional<SizeException> mark = exceptionNamed(ss(item->text()));
    m_analysis.targets.at(index).exception = mark.value_or(SizeException::None);
    if (!mark) {
        m_filling = true;
        item->setText(QString());
        m_filling = false;
    }
    applyTargetSizeRules(m_analysis, m_analysis.devicePixelRatio);
    refreshSizeRules();
    redraw();
}

void frmTargetMap::redraw() {
    m_map = targetMapImage(m_picture, m_analysis, measure());
    m_view->setImage(m_map);
    m_view->setAccessibleDescription(QString("The interface picture with each of its %1 targets tinted from easy "
                                             "(blue) to hard (red) by %2. The table below gives every figure.")
                                         .arg(m_analysis.targets.size())
                                         .arg(m_cmbMeasure->currentText().toLower()));
}

std::vector<std::size_t> frmTargetMap::tableOrder() const {
    std::vector<std::size_t> order;
    for (int r = 0; r < m_sorted->rowCount(); ++r)
        order.push_back(static_cast<std::size_t>(m_sorted->index(r, 0).data(kTargetRole).toULongLong()));
    return order;
}

void frmTargetMap::saveTable() {
    m_dialog.setFilter(kTableFilter, {}, FileDialogService::SaveName::WithExtension);
    if (!m_dialog.showSave()) return;
    try {
        writeLines(m_dialog.fileName(), analysisCsvLines(m_analysis, tableOrder()));
    } catch (const FileError& error) {
        m_messages.showMessage(std::string("The table could not be saved: ") + error.what(), kTitle, MessageIcon::Error);
    }
}

void frmTargetMap::saveMap() {
    m_dialog.setFilter(kMapFilter, {}, FileDialogService::SaveName::WithExtension);
    if (!m_dialog.showSave()) return;
    try {
        writePictureFile(m_map, m_dialog.fileName(), "PNG");
    } catch (const FileError& error) {
        m_messages.showMessage(std::string("The map could not be saved: ") + error.what(), kTitle, MessageIcon::Error);
    }
}

}  // namespace velmora::movra
