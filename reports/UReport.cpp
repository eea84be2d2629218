/*
 * A layout editor for the documents printed on pre-printed stationery. It lists a fixed set of
 * documents, creates the chosen one by its unit name and builds an on-screen copy of its bands and
 * controls, with the stored positions applied or, for the original, the design ones. The user then
 * moves and resizes the selected control by mouse, by its size handles, by Ctrl or Shift with an
 * arrow, or by typing millimetres, and saves the rectangles through SaveReportLayout. An event
 * filter on the whole application routes mouse and key events to these edits. The state they share
 * is the selected control, the drag shadow, the side being resized and the modified and loaded
 * flags; BuildCopy must run (through LoadReport) before any selection, because the handles and the
 * outline live in the copy.
 */
#include "reports/UReport.h"

#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Routines.h"
#include "reports/DocumentRegistry.h"
#include "reports/ReportForm.h"
#include "reports/ReportLayout.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Asked by ConfirmLeave before a copy with unsaved changes is replaced or the dialog closes.
const QString SaveQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées au rapport ?");
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor LabelBackground(0xEC, 0xEA, 0xEA);   // $EAEAEC
// The side of each size handle in pixels; PlaceHandles centres a handle on the selection's edge by
// moving it back half this size, 3 pixels.
constexpr int HandleSize = 6;

// Report pixels (96 per inch) from millimetres, rounded.
int MmToPixels(double mm)
{
    // For example, 10 mm gives 10 × 96 / 25.4 = 37.8, so 38 pixels; the band grid draws its first
    // line there.
    return int(std::lround(mm * 96.0 / 25.4));
}

// Millimetres typed (cut to two decimals) as report pixels, rounded half away
// from zero, without floating point.
int TypedMmToPixels(Currency mm)
{
    const qint64 raw = TruncateDecimals(2, mm).raw();   // ten-thousandths of a millimetre
    const qint64 scaled = raw * 96;
    const qint64 unit = 254000;                          // 25.4 mm in ten-thousandths
    // C++ integer division truncates toward zero, so a negative value is rounded on its magnitude
    // and the sign put back afterwards. Example: 12.345 typed is cut to 12.34, raw 123400, scaled
    // 11846400; adding 127000 and dividing by 254000 gives 47 (12.34 mm is 46.64 px). Likewise
    // -12.34 gives -47.
    return int(scaled >= 0 ? (scaled + unit / 2) / unit : -((-scaled + unit / 2) / unit));
}

// A page dimension in millimetres, to two decimals.
Currency MmAsCurrency(double mm)
{
    // The millimetres are rounded to hundredths and then multiplied by 100 to reach the raw
    // ten-thousandths. For example, 210.004 gives 21000 and then raw 2100000, that is 210.00 mm.
    return Currency::fromRaw(std::llround(mm * 100.0) * 100);
}

// Shown in the four fields: 38 pixels gives 38 × 25.4 / 96 = 10.054, shown as "10.05".
QString PixelsAsMm(int px)
{
    return QString::asprintf("%4.2f", px * 25.4 / 96.0).trimmed();
}

// The font of the copy: the report's point size drawn at 96 pixels per inch,
// as the document prints it, whatever the screen.
QFont CopyFont(const QFont& reportFont)
{
    QFont f = reportFont;
    // pointSizeF is not above 0 when the font was set in pixels, so 10 points is taken then. Ten
    // points gives 13.33, so 13 pixels, and never less than 1.
    const double points = reportFont.pointSizeF() > 0 ? reportFont.pointSizeF() : 10;
    f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    return f;
}

// An outline over the copy that the mouse goes through: the grey shadow
// that follows the mouse while a control is moved (a plain rectangle two
// pixels wide), and the selection outline (a rounded rectangle one pixel
// outside the control).
class TOutline : public QFrame {
public:
    TOutline(QWidget* parent, const QPen& pen, qreal radius) : QFrame(parent), m_pen(pen), m_radius(radius)
    {
        // Without this the shadow or the outline, lying over the control, would take the presses
        // and moves meant for the control, and dragging through the event filter would stop.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_pen);
        // A pen is stroked on its centre line, so drawing half its width inside keeps the whole
        // stroke within the widget; the 2-pixel shadow pen is drawn 1 pixel in.
        const qreal inset = m_pen.widthF() / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    }

private:
    QPen m_pen;
    qreal m_radius;
};

// A size handle (or a corner square, which does not react).
class THandle : public QWidget {
public:
    // Whether a handle reacts is kept in its "reacts" property; eventFilter reads that property,
    // not the class.
    THandle(QWidget* parent, const QString& name, Qt::CursorShape cursor) : QWidget(parent)
    {
        setObjectName(name);
        setFixedSize(HandleSize, HandleSize);
        setCursor(cursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
    }
};

} // namespace

// ---------------------------------------------------------------------------

TLayoutBand::TLayoutBand(QWidget* parent) : QWidget(parent) {}

void TLayoutBand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A band without a valid colour of its own is painted white.
    p.fillRect(rect(), color.isValid() ? color : QColor(Qt::white));
    // The grid: thin silver lines every 10 mm from 10 mm off the top and left edges.
    p.setPen(QPen(Silver, 0));
    // The lines stop at the first one that would fall on or past the edge; the first one is 38
    // pixels in.
    for (int mm = 10;; mm += 10) {
        const int x = MmToPixels(mm);
        if (x >= width())
            break;
        p.drawLine(x, 0, x, height());
    }
    for (int mm = 10;; mm += 10) {
        const int y = MmToPixels(mm);
        if (y >= height())
            break;
        p.drawLine(0, y, width(), y);
    }
    // The lowered bevel.
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Dark top and left edges with white bottom and right edges give the band its sunken look.
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(Qt::white);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

TLayoutControl::TLayoutControl(Kind kind, QWidget* band) : QWidget(band), m_kind(kind) {}

void TLayoutControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    switch (m_kind) {
    case Kind::Label: {
        p.fillRect(r, LabelBackground);
        p.setFont(font);
        p.setPen(Qt::black);
        // The text wraps at the control's width and starts at its top, with the label's own
        // horizontal alignment.
        p.drawText(r, int(alignment | Qt::AlignTop | Qt::TextWordWrap), caption);
        // SelectControl sets framed only on the selected label, so the red frame marks the
        // selection.
        if (framed) {
            p.setPen(QPen(Qt::red, 1));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        break;
    }
    case Kind::Shape: {
        p.setPen(pen);
        p.setBrush(brush);
        // Inset by half the pen width, as in TOutline, so a thick border stays within the control.
        const qreal half = pen.widthF() / 2;
        const QRectF inner = QRectF(r).adjusted(half, half, -half, -half);
        switch (form) {
        case rpt::Shape::Form::Rectangle:
            p.drawRect(inner);
            break;
        case rpt::Shape::Form::Circle:
            p.drawEllipse(inner);
            break;
        case rpt::Shape::Form::HorLine:
            // The line runs across the vertical middle, from the left edge to one past right(),
            // which is the full width.
            p.drawLine(QPointF(r.left(), r.height() / 2.0), QPointF(r.right() + 1, r.height() / 2.0));
            break;
        case rpt::Shape::Form::VertLine:
            p.drawLine(QPointF(r.width() / 2.0, r.top()), QPointF(r.width() / 2.0, r.bottom() + 1));
            break;
        }
        // A thin dotted edge, so that an empty or thin shape can be found and taken.
        p.setPen(QPen(Qt::gray, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    case Kind::Image:
        // An image without a picture gets a dashed outline, so that it can still be seen and
        // taken.
        if (picture.isNull()) {
            p.setPen(QPen(Qt::gray, 0, Qt::DashLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (stretch) {
            p.drawImage(r, picture);
        } else {
            // Not stretched: drawn at its own size from the top left corner and clipped to the
            // control.
            p.drawImage(QPoint(0, 0), picture);
        }
        break;
    }
}

// ---------------------------------------------------------------------------

const QList<QPair<QString, QString>>& TfrmReport::ReportList()
{
    // Each entry pairs the name shown in the combo box with the unit name given to CreateDocument;
    // a combo index is an index into this list.
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("Mandat de paiement simple"), QStringLiteral("URptMandat_P")},
        {QStringLiteral("Mandat de paiement 22.05_01/22.02_08"), QStringLiteral("URptMandat_2205_P")},
        {QStringLiteral("F.E - Dépense"), QStringLiteral("URptFEDep_PreImp")},
        {QStringLiteral("F.E - Eco - Chapitre"), QStringLiteral("URptFEEco_Chap_PreImp")},
        {QStringLiteral("F.E - Eco - Article"), QStringLiteral("URptFEEco_Art_PreImp")},
        {QStringLiteral("F.E - Régul - Dépense"), QStringLiteral("URptFEDep_Regul_PreImp")},
        {QStringLiteral("F.E - Régul - Autres"), QStringLiteral("URptFEEco_Art_Regul_PreImp")},
        {QStringLiteral("Ordre de Virement"), QStringLiteral("URptOrdVirMission")},
        {QStringLiteral("Ordre de Virement - 210501"), QStringLiteral("URptOrdVirMission_210501")},
        {QStringLiteral("Ordre de Virement - 210208"), QStringLiteral("URptOrdVirMission_210208")},
    };
    return list;
}

// RegisterProgramDocuments runs before any CreateDocument call. UpdateControls needs the buttons,
// edits and menu items that BuildForm makes, so it must come after BuildForm.
TfrmReport::TfrmReport(QWidget* parent) : QDialog(parent)
{
    // The documents are created by their unit name.
    RegisterProgramDocuments();
    BuildForm();
    qApp->installEventFilter(this);
    UpdateControls();
}

TfrmReport::~TfrmReport()
{
    // The filter was installed on the application, so it must be removed before the dialog goes;
    // otherwise later events would still be routed to this object.
    qApp->removeEventFilter(this);
}

void TfrmReport::BuildForm()
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Mise en page"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1200, 800);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTools = new QFrame(this);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    pnlTools->setFrameShape(QFrame::StyledPanel);
    auto* tools = new QHBoxLayout(pnlTools);

    auto* reportBox = new QVBoxLayout;
    reportBox->addWidget(MakeCaption(pnlTools, QStringLiteral("Etat de sortie")), 0, Qt::AlignLeft);
    cmbReport = MakeCombo(pnlTools, "cmbReport");
    for (const auto& entry : ReportList())
        cmbReport->addItem(entry.first);
    // No report is chosen at first, and cmbReportChange ignores index -1.
    cmbReport->setCurrentIndex(-1);
    cmbReport->setMinimumWidth(260);
    reportBox->addWidget(cmbReport);
    reportBox->addStretch(1);
    tools->addLayout(reportBox);

    btnSave = MakeButton(pnlTools, "btnSave", QStringLiteral("&Enregistrer"), QString(), QStyle::SP_DialogSaveButton);
    btnCancel = MakeButton(pnlTools, "btnCancel", QStringLiteral("&Annuler"), QString(), QStyle::SP_DialogCancelButton);
    btnLoadOriginal = MakeButton(pnlTools, "btnLoadOriginal", QStringLiteral("Charger l'Original"));
    tools->addWidget(btnSave);
    tools->addWidget(btnCancel);
    tools->addWidget(btnLoadOriginal);

    // Builds a caption and a right-aligned edit on one grid row; pressing Return in the edit
    // applies its value to the selected control through ApplyField.
    const auto field = [this](QGridLayout* grid, int row, const QString& caption, const char* name) {
        auto* parent = grid->parentWidget();
        QLineEdit* edit = MakeEdit(parent, name, 10);
        edit->setFixedWidth(70);
        edit->setAlignment(Qt::AlignRight);
        auto* label = MakeCaption(parent, caption);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        connect(edit, &QLineEdit::returnPressed, this, Guarded([this, edit] { ApplyField(edit); }));
        return edit;
    };
    auto* position = new QGroupBox(QStringLiteral("Position"), pnlTools);
    auto* positionGrid = new QGridLayout(position);
    edPTop = field(positionGrid, 0, QStringLiteral("Haut : "), "edPTop");
    edPLeft = field(positionGrid, 1, QStringLiteral("Gauche : "), "edPLeft");
    auto* size = new QGroupBox(QStringLiteral("Taille"), pnlTools);
    auto* sizeGrid = new QGridLayout(size);
    edHeight = field(sizeGrid, 0, QStringLiteral("Hauteur : "), "edHeight");
    edWidth = field(sizeGrid, 1, QStringLiteral("Largeur : "), "edWidth");
    tools->addWidget(position);
    tools->addWidget(size);
    tools->addStretch(1);
    layout->addWidget(pnlTools);

    scrReport = new QScrollArea(this);
    scrReport->setObjectName(QStringLiteral("scrReport"));
    scrReport->setBackgroundRole(QPalette::Dark);
    // Not resizable: the copy keeps the page's size in report pixels, and the area scrolls over
    // it.
    scrReport->setWidgetResizable(false);
    layout->addWidget(scrReport, 1);

    PopMenuCtl = new QMenu(this);
    PopMenuCtl->setObjectName(QStringLiteral("PopMenuCtl"));
    // Creates each menu command and appends it to PopMenuCtl in call order, which gives the menu
    // its order.
    const auto item = [this](const char* name, const QString& text, std::function<void()> handler) {
        QAction* a = MakeCommand(this, name, text, std::move(handler));
        PopMenuCtl->addAction(a);
        return a;
    };
    mnLoadOriginal = item("mnLoadOriginal", QStringLiteral("Charger l'original"), [this] { btnLoadOriginalClick(); });
    mnSave = item("mnSave", QStringLiteral("Sauvegarder"), [this] { btnSaveClick(); });
    mnCancel = item("mnCancel", QStringLiteral("Annuler"), [this] { btnCancelClick(); });
    // Offered as in the buttons' place, never enabled: the buttons do it.
    mnSave->setEnabled(false);
    mnCancel->setEnabled(false);
    PopMenuCtl->addSeparator();
    mnToFront = item("mnToFront", QStringLiteral("Mettre en avant-plan"), [this] { BringToFront(); });
    mnToBack = item("mnToBack", QStringLiteral("Mettre en arrière-plan"), [this] { SendToBack(); });
    PopMenuCtl->addSeparator();
    mnClose = item("mnClose", QStringLiteral("Fermer"), [this] { close(); });

    // activated fires only on the user's choice, so the setCurrentIndex calls in LoadReport and
    // cmbReportChange do not re-enter this handler.
    connect(cmbReport, qOverload<int>(&QComboBox::activated), this, Guarded([this] { cmbReportChange(); }));
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    connect(btnLoadOriginal, &QPushButton::clicked, this, Guarded([this] { btnLoadOriginalClick(); }));
}

TLayoutControl* TfrmReport::FindControl(const QString& name) const
{
    // Compared without case, the first match found wins; nullptr when no control bears the name.
    for (TLayoutControl* c : m_controls)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// One line per band in band order, giving its name and its parent's name, followed by the names of
// that band's controls; the lines are joined with carriage returns.
QString TfrmReport::CopyDescription() const
{
    QStringList lines;
    for (const TLayoutBand* band : m_bands) {
        lines << QStringLiteral(" ** ") + band->objectName() + QLatin1Char(' ') +
                     (band->parentWidget() ? band->parentWidget()->objectName() : QString());
        for (const TLayoutControl* c : m_controls)
            if (c->band() == band)
                lines << QStringLiteral("       - ") + c->objectName();
    }
    return lines.join(QLatin1Char('\r'));
}

// ---------------------------------------------------------------------------
// Choosing, loading and saving

bool TfrmReport::ConfirmLeave()
{
    // Nothing to save: the caller may go on. Yes saves and lets the caller go on as RunGuarded
    // answers; No drops the changes; Cancel answers false.
    if (!m_modified)
        return true;
    const int answer = ShowStandardDialog(SaveQuestion, StdDialogType::Confirmation,
                                          MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
    if (answer == mrYes)
        return RunGuarded([this] { Save(); });
    return answer == mrNo;
}

void TfrmReport::cmbReportChange()
{
    const int index = cmbReport->currentIndex();
    if (index < 0)
        return;
    if (!ConfirmLeave()) {
        // The list goes back to the report whose copy stays on screen.
        cmbReport->setCurrentIndex(m_loadedIndex);
        return;
    }
    LoadReport(index, false);
}

void TfrmReport::btnCancelClick()
{
    if (!m_loaded || !ConfirmLeave())
        return;
    // Cancel rebuilds the loaded report from its stored positions. When the user answers Yes to
    // the question, the changes are saved first and then read back.
    LoadReport(m_loadedIndex, false);
}

void TfrmReport::btnLoadOriginalClick()
{
    if (!m_loaded || !ConfirmLeave())
        return;
    // The original uses design positions only and is loaded unmodified. btnSaveClick does nothing
    // until a control has been changed, so these positions are stored only after an edit.
    LoadReport(m_loadedIndex, true);
}

void TfrmReport::LoadReport(int index, bool original)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= ReportList().size())
        return;
    // The document is created only to read its bands and controls; it is released once the copy is
    // built.
    std::unique_ptr<TReportForm> form = CreateDocument(ReportList()[index].second);
    // No document is registered for the unit: the combo box goes back, and the previous copy and
    // its state stay as they were.
    if (!form) {
        cmbReport->setCurrentIndex(m_loadedIndex);
        ShowInfo(QStringLiteral("Cet état n'est pas disponible !"));
        return;
    }
    TWaitCursor wait;
    m_selected = nullptr;
    // Kept in capitals: it is the report name given to ReadReportLayout and SaveReportLayout.
    m_reportName = form->report().name().toUpper();
    setWindowTitle(QStringLiteral("Mise en page : ") + form->report().title() + QStringLiteral(" ** "));
    BuildCopy(form->report(), original);
    form.reset();
    m_loaded = true;
    m_loadedIndex = index;
    cmbReport->setCurrentIndex(index);
    // The copy just built starts unmodified, which also refreshes the buttons and fields.
    SetModified(false);
}

void TfrmReport::ClearCopy()
{
    // The lists are emptied before the old copy is deleted, so that no list keeps a pointer to a
    // deleted widget.
    HideHandles();
    m_selected = nullptr;
    m_controls.clear();
    m_bands.clear();
    sqShape = nullptr;
    Handles.clear();
    // takeWidget hands the copy back to the caller. Deleting it deletes the bands, the controls,
    // the handles and sqShape, which are all its children or descendants.
    if (QWidget* old = scrReport->takeWidget())
        delete old;
    pnlReport = nullptr;
}

void TfrmReport::BuildCopy(const rpt::Report& report, bool original)
{
    // The stored rows are read before the old copy is cleared; for the original the table is
    // empty, so every control keeps its design rectangle.
    const QHash<QString, TStoredPosition> stored = original ? QHash<QString, TStoredPosition>()
                                                            : ReadReportLayout(m_reportName);
    ClearCopy();

    const rpt::PageSetup& page = report.page();
    // The page size in millimetres is kept for ApplyField's limits.
    m_pageWidthMm = MmAsCurrency(page.width);
    m_pageLengthMm = MmAsCurrency(page.length);
    // The margins in pixels, in the order top, left, right, bottom, which is also the order Save
    // passes to SaveReportLayout.
    m_margins = {MmToPixels(page.margins.top), MmToPixels(page.margins.left), MmToPixels(page.margins.right),
                 MmToPixels(page.margins.bottom)};
    const QSize size(int(std::lround(page.sizePx().width())), int(std::lround(page.sizePx().height())));

    auto* copy = new QWidget;
    copy->setObjectName(QStringLiteral("pnlReport"));
    copy->resize(size);

    // Bands are stacked down from the top margin, each under the previous one, and lie between the
    // left and right margins. For example, a copy 794 pixels wide with 38-pixel margins gives
    // bands 718 pixels wide.
    int top = m_margins.top;
    const int bandWidth = size.width() - m_margins.left - m_margins.right;
    for (const auto& band : report.bands()) {
        auto* panel = new TLayoutBand(copy);
        panel->setObjectName(band->name());
        panel->color = band->color();
        panel->setGeometry(m_margins.left, top, bandWidth, band->height());
        top += band->height();
        m_bands.append(panel);

        for (const auto& control : band->controls()) {
            TLayoutControl::Kind kind;
            switch (control->kind()) {
            case rpt::ControlKind::Label:
            case rpt::ControlKind::DataText:
            case rpt::ControlKind::Expr:
                kind = TLayoutControl::Kind::Label;
                break;
            case rpt::ControlKind::Shape:
                kind = TLayoutControl::Kind::Shape;
                break;
            case rpt::ControlKind::Image:
                kind = TLayoutControl::Kind::Image;
                break;
            default:
                // A skipped control gets no copy, so Save never writes a row for it.
                continue;   // other controls are not placed by the editor
            }
            auto* c = new TLayoutControl(kind, panel);
            c->setObjectName(control->name());
            // Looked up by the name in capitals, the form of the keys ReadReportLayout returns.
            const auto it = stored.constFind(control->name().toUpper());
            if (const auto* label = dynamic_cast<const rpt::Label*>(control.get())) {
                // An empty variable text shows its name, so that it can be found.
                c->caption = label->caption().isEmpty() ? control->name() : label->caption();
                c->reportFont = label->font();
                // A stored row gives a label its font name and size too.
                if (it != stored.constEnd() && !it->fontName.isEmpty())
                    c->reportFont.setFamily(it->fontName);
                if (it != stored.constEnd() && it->fontSize > 0)
                    c->reportFont.setPointSize(it->fontSize);
                // Two fonts are kept: font is drawn on screen at 96 pixels per inch, and
                // reportFont, in points, is the one Save stores.
                c->font = CopyFont(c->reportFont);
                c->alignment = label->alignment();
            } else if (const auto* shape = dynamic_cast<const rpt::Shape*>(control.get())) {
                c->form = shape->form();
                c->pen = shape->pen();
                c->brush = shape->brush();
            } else if (const auto* image = dynamic_cast<const rpt::Image*>(control.get())) {
                c->picture = image->picture();
                c->stretch = image->stretch();
            }
            // A control's rectangle is relative to its band, as is the geometry of its copy.
            QRect rect = control->rect();
            if (it != stored.constEnd())
                rect = ApplyStoredPosition(rect, *it);
            c->setGeometry(rect);
            m_controls.append(c);
        }
    }
    // The copy grows when the bands and the bottom margin run past the page's height, and never
    // shrinks below the page.
    copy->resize(size.width(), std::max(size.height(), top + m_margins.bottom));

    sqShape = new TOutline(copy, QPen(Qt::blue, 1, Qt::DotLine), 3);
    sqShape->setObjectName(QStringLiteral("sqShape"));
    // The order of these entries must match the centres in PlaceHandles: top, bottom, left and
    // right middles, then the four corners. The corners do not react, since eventFilter routes
    // only handles whose "reacts" is true.
    const struct {
        const char* name;
        Qt::CursorShape cursor;
        bool reacts;
    } handles[] = {{"_sqH", Qt::SizeVerCursor, true},    {"_sqB", Qt::SizeVerCursor, true},
                   {"_sqG", Qt::SizeHorCursor, true},    {"_sqD", Qt::SizeHorCursor, true},
                   {"_sqHG", Qt::ArrowCursor, false},    {"_sqHD", Qt::ArrowCursor, false},
                   {"_sqBG", Qt::ArrowCursor, false},    {"_sqBD", Qt::ArrowCursor, false}};
    for (const auto& h : handles) {
        auto* handle = new THandle(copy, QString::fromLatin1(h.name), h.cursor);
        handle->setProperty("reacts", h.reacts);
        Handles.append(handle);
    }
    // The handles and the outline stay hidden until a control is selected.
    HideHandles();
    pnlReport = copy;
    scrReport->setWidget(copy);
}

void TfrmReport::btnSaveClick()
{
    // Does nothing before a report is loaded or when nothing has changed.
    if (!m_loaded || !m_modified)
        return;
    Save();
}

void TfrmReport::Save()
{
    // When RequireWriteRight is set, it runs before any row is built.
    if (RequireWriteRight)
        RequireWriteRight();
    QList<TLayoutRow> rows;
    // Rows are built band by band in band order, and within a band in the order the controls were
    // made.
    for (const TLayoutBand* band : m_bands)
        for (const TLayoutControl* c : m_controls) {
            if (c->band() != band)
                continue;
            const QString name = c->objectName();
            // A control without a name, or whose name begins with "_SQ" in any case, is never
            // stored.
            if (name.isEmpty() || name.toUpper().startsWith(QLatin1String("_SQ")))
                continue;
            TLayoutRow row;
            row.control = name;
            row.rect = c->geometry();
            if (c->kind() == TLayoutControl::Kind::Label) {
                // The font the document prints with, in points.
                row.label = true;
                row.fontName = c->reportFont.family();
                // The point size is rounded to a whole number, so 9.5 points is stored as 10.
                row.fontSize = int(std::lround(c->reportFont.pointSizeF()));
            }
            rows.append(row);
        }

    TWaitCursor wait;
    // The handles are hidden while the save runs and placed again afterwards when a control is
    // still selected.
    HideHandles();
    // A failed save throws: the transaction is rolled back, the layout stays
    // modified and on screen, to be saved again.
    if (SaveReportLayout(m_reportName, rows, {m_margins.top, m_margins.left, m_margins.right, m_margins.bottom}))
        SetModified(false);
    if (m_selected)
        PlaceHandles();
}

// Closing by Escape or by the window's close button asks first; when the user cancels, the dialog
// stays open.
void TfrmReport::reject()
{
    if (!ConfirmLeave())
        return;
    QDialog::reject();
}

// ---------------------------------------------------------------------------
// State shown

void TfrmReport::SetModified(bool modified)
{
    m_modified = modified;
    UpdateControls();
}

void TfrmReport::UpdateControls()
{
    // Save and Cancel are enabled only with changes to save; Load Original whenever a report is
    // loaded.
    btnSave->setEnabled(m_modified);
    btnCancel->setEnabled(m_modified);
    btnLoadOriginal->setEnabled(m_loaded);
    mnLoadOriginal->setEnabled(m_loaded);
    mnToFront->setEnabled(m_selected != nullptr);
    mnToBack->setEnabled(m_selected != nullptr);
    const bool selected = m_selected != nullptr;
    for (QLineEdit* edit : {edPTop, edPLeft, edHeight, edWidth}) {
        edit->setEnabled(selected);
        QPalette p = edit->palette();
        // Without a selection the fields are disabled, shown silver and emptied.
        p.setColor(QPalette::Base, selected ? palette().color(QPalette::Base) : Silver);
        edit->setPalette(p);
        if (!selected)
            edit->clear();
    }
}

void TfrmReport::ShowPosition(const QRect& rect)
{
    edPTop->setText(PixelsAsMm(rect.top()));
    edPLeft->setText(PixelsAsMm(rect.left()));
    edHeight->setText(PixelsAsMm(rect.height()));
    edWidth->setText(PixelsAsMm(rect.width()));
}

void TfrmReport::PlaceHandles()
{
    if (!m_selected || !pnlReport || Handles.size() < 8)
        return;
    // The control's geometry is relative to its band, while the handles are children of the copy,
    // so the rectangle is moved by the band's position. For example, a control at (10,20) sized
    // 30×40 in a band at (38,38) gives r = (48,58,30,40); right() is 77, so the right-hand handles
    // centre on x 78 and are moved to 75.
    const QRect r = m_selected->geometry().translated(m_selected->band()->pos());
    const int h = HandleSize / 2;
    const QPoint centres[] = {{r.center().x(), r.top()},     {r.center().x(), r.bottom() + 1},
                              {r.left(), r.center().y()},    {r.right() + 1, r.center().y()},
                              {r.left(), r.top()},           {r.right() + 1, r.top()},
                              {r.left(), r.bottom() + 1},    {r.right() + 1, r.bottom() + 1}};
    for (int i = 0; i < 8; ++i) {
        Handles[i]->move(centres[i] - QPoint(h, h));
        Handles[i]->show();
        Handles[i]->raise();
    }
    // The outline lies one pixel outside the control on each side.
    sqShape->setGeometry(r.adjusted(-1, -1, 1, 1));
    sqShape->show();
    sqShape->raise();
    // Raised again after the outline, so that the handles stay on top of it.
    for (QWidget* handle : Handles)
        handle->raise();
}

void TfrmReport::HideHandles()
{
    for (QWidget* handle : Handles)
        handle->hide();
    if (sqShape)
        sqShape->hide();
}

// ---------------------------------------------------------------------------
// Selecting, moving and resizing

void TfrmReport::SelectControl(TLayoutControl* control)
{
    // Only the previous selection loses its frame; selecting the same control again keeps it.
    if (m_selected && m_selected != control) {
        m_selected->framed = false;
        m_selected->update();
    }
    m_selected = control;
    if (control) {
        // Only labels draw the red frame; shapes and images are marked by the handles and the
        // outline alone.
        control->framed = control->kind() == TLayoutControl::Kind::Label;
        control->update();
        PlaceHandles();
    } else {
        HideHandles();
    }
    UpdateControls();
    if (control)
        ShowPosition(control->geometry());
}

void TfrmReport::DropShadow()
{
    if (m_shadow)
        delete m_shadow.data();
}

bool TfrmReport::ControlMouse(TLayoutControl* control, QEvent* event)
{
    // The cast is used only in the three mouse cases; every other event type returns false without
    // reading it.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        SelectControl(control);
        DropShadow();
        // The shadow is made a child of the control's band, so that it shares the coordinates of
        // the control's geometry.
        m_shadow = new TOutline(control->band(), QPen(QColor(0x80, 0x80, 0x80), 2), 0);
        m_shadow->setGeometry(control->geometry());
        m_shadow->show();
        m_shadow->raise();
        // Global positions are kept so that the pointer's travel can be measured whatever widget
        // is under it.
        m_pressGlobal = mouse->globalPosition().toPoint();
        m_pressPos = control->pos();
        // The handles mark the control; the outline comes back once it is dropped.
        sqShape->hide();
        return true;
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton) || !m_shadow || m_selected != control)
            return false;
        // The shadow moves to the start position plus the pointer's travel: pressed at (100,50)
        // and moved 12 right and 5 up gives (112,45). The control itself stays where it is until
        // the release.
        m_shadow->move(m_pressPos + (mouse->globalPosition().toPoint() - m_pressGlobal));
        ShowPosition(m_shadow->geometry());
        SetModified(true);
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !m_shadow)
            return false;
        // The control takes the shadow's position. A press and release with no move leaves it in
        // place and does not mark the copy modified.
        control->move(m_shadow->pos());
        DropShadow();
        PlaceHandles();
        // The outline is raised before the control, and the control before the handles' next
        // placing.
        sqShape->raise();
        control->raise();
        ShowPosition(control->geometry());
        return true;
    default:
        return false;
    }
}

bool TfrmReport::HandleMouse(QWidget* handle, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || !m_selected)
            return false;
        // The handle's fourth letter: H top, B bottom, G left, D right.
        m_side = handle->objectName().size() > 3 ? handle->objectName().at(3).toLatin1() : 0;
        return true;
    case QEvent::MouseMove: {
        if (!(mouse->buttons() & Qt::LeftButton) || !m_side || !m_selected)
            return false;
        // The pointer in the band's coordinates: the control's rectangle is relative to its band.
        const QPoint at = m_selected->band()->mapFromGlobal(mouse->globalPosition().toPoint());
        QRect r = m_selected->geometry();
        switch (m_side) {
        case 'H':
            // The top never passes the bottom, so the control keeps at least 1 pixel: with
            // bottom() at 59 and the pointer at 70, top becomes 59 and the height 1.
            r.setTop(std::min(at.y(), r.bottom()));
            break;
        case 'B':
            // bottom() is the last row inside the rectangle, hence the -1: with the pointer at y
            // 80, bottom() is 79 and the control ends at 80.
            r.setBottom(std::max(at.y() - 1, r.top()));
            break;
        case 'G':
            r.setLeft(std::min(at.x(), r.right()));
            break;
        case 'D':
            r.setRight(std::max(at.x() - 1, r.left()));
            break;
        default:
            return false;
        }
        m_selected->setGeometry(r);
        ShowPosition(r);
        PlaceHandles();
        SetModified(true);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !m_side)
            return false;
        // The release ends the resize; until the next press on a handle, moves are not handled
        // here.
        m_side = 0;
        PlaceHandles();
        return true;
    default:
        return false;
    }
}

bool TfrmReport::KeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_selected)
        return false;
    // The modifiers must match exactly, so Ctrl with Shift does nothing. Ctrl moves the control by
    // 2 pixels and Shift resizes it by 2; a shrink stops at 1 pixel.
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    if (!ctrl && !shift)
        return false;
    QRect r = m_selected->geometry();
    const int step = 2;
    switch (key) {
    case Qt::Key_Left:
        ctrl ? r.translate(-step, 0) : r.setWidth(std::max(1, r.width() - step));
        break;
    case Qt::Key_Right:
        ctrl ? r.translate(step, 0) : r.setWidth(r.width() + step);
        // Right and Down widen or heighten the control without a limit, while Left and Up, used
        // with Shift, shrink it.
        break;
    case Qt::Key_Up:
        ctrl ? r.translate(0, -step) : r.setHeight(std::max(1, r.height() - step));
        break;
    case Qt::Key_Down:
        ctrl ? r.translate(0, step) : r.setHeight(r.height() + step);
        break;
    default:
        return false;
    }
    m_selected->setGeometry(r);
    ShowPosition(r);
    PlaceHandles();
    SetModified(true);
    return true;
}

void TfrmReport::ApplyField(QLineEdit* field)
{
    if (!m_selected)
        return;
    const QString typed = field->text().trimmed();
    const std::optional<Currency> mm = Currency::parse(typed);
    QRect r = m_selected->geometry();
    // The value put back comes from r, the control's rectangle before anything typed is applied.
    const auto refuse = [&](const QString& message) {
        ShowInfo(message);
        // The control's value back in the field, which keeps the focus.
        const int current = field == edPTop ? r.top() : field == edPLeft ? r.left()
                          : field == edHeight ? r.height() : r.width();
        field->setText(PixelsAsMm(current));
        field->setFocus();
    };
    // A number too long to be read is far beyond the page all the same.
    if (!mm && !IsNumberText(typed)) {
        refuse(QStringLiteral("Valeur non numérique !"));
        return;
    }
    // Within the page, as typed: a position may put the control above or left
    // of its band, up to a page away; a size is at most the page's.
    const bool vertical = field == edPTop || field == edHeight;
    const bool position = field == edPTop || field == edPLeft;
    const Currency page = vertical ? m_pageLengthMm : m_pageWidthMm;
    // A position ranges from minus the page's size to the page's size, and a size from 0 to the
    // page's size: for example, on a page 210 mm wide, the left ranges from -210 to 210. A size of
    // 0 is accepted, but it becomes 1 pixel below.
    const Currency lowest = position ? -page : Currency();
    if (!mm || *mm < lowest || *mm > page) {
        const QString caption = field == edPTop ? QStringLiteral("Haut") : field == edPLeft ? QStringLiteral("Gauche")
                              : field == edHeight ? QStringLiteral("Hauteur") : QStringLiteral("Largeur");
        refuse(QStringLiteral("La valeur de « %1 » doit rester dans la page : entre %2 et %3 mm !")
                   .arg(caption, lowest.formatMoney(), page.formatMoney()));
        return;
    }
    // For example, 12.34 mm gives 47 pixels.
    const int px = TypedMmToPixels(*mm);
    // moveTop and moveLeft keep the size; setHeight and setWidth keep the top left corner.
    if (field == edPTop)
        r.moveTop(px);
    else if (field == edPLeft)
        r.moveLeft(px);
    else if (field == edHeight)
        r.setHeight(std::max(1, px));
    else
        r.setWidth(std::max(1, px));
    m_selected->setGeometry(r);
    PlaceHandles();
    SetModified(true);
}

void TfrmReport::BringToFront()
{
    if (m_selected)
        m_selected->raise();
}

void TfrmReport::SendToBack()
{
    if (!m_selected)
        return;
    // The selected control goes to the back first. All shapes are then lowered after it, so the
    // texts stay above every shape.
    m_selected->lower();
    // The shapes always stay behind the texts.
    for (TLayoutControl* c : m_controls)
        if (c->kind() == TLayoutControl::Kind::Shape)
            c->lower();
}

// ---------------------------------------------------------------------------

void TfrmReport::contextMenuEvent(QContextMenuEvent* event)
{
    // The enabled states are refreshed before the menu is shown.
    UpdateControls();
    PopMenuCtl->popup(event->globalPos());
}

// Installed on the application, this filter sees the events of every object before the object
// itself does.
bool TfrmReport::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The window sees the keys first: Ctrl and Shift with an arrow act on
        // the selected control wherever the focus is.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys pressed outside this dialog's window are left alone.
        if (!widget || widget->window() != this)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        // The keypad modifier is dropped, so that keypad arrows count the same as the others. A
        // handled key is consumed, so a focused edit never receives it.
        RunGuarded([&] { handled = KeyPressed(key->key(), key->modifiers() & ~Qt::KeypadModifier); });
        return handled;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // Only controls of the current copy are handled; other widgets of the class fall through.
        if (auto* control = qobject_cast<TLayoutControl*>(watched); control && m_controls.contains(control)) {
            bool handled = false;
            RunGuarded([&] { handled = ControlMouse(control, event); });
            return handled;
        }
        // Only reacting handles are routed: the corners pass their events on unhandled.
        if (auto* handle = qobject_cast<QWidget*>(watched);
            handle && Handles.contains(handle) && handle->property("reacts").toBool()) {
            bool handled = false;
            RunGuarded([&] { handled = HandleMouse(handle, event); });
            return handled;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == pnlTools) {
            // The description of the copy, for support: the copy itself stays.
            const QString text = CopyDescription();
            if (!text.isEmpty())
                RunGuarded([&] { ShowStandardDialog(text, StdDialogType::Information, MsgButton::OK); });
            // A double click on the tool panel is consumed even when the description is empty.
            return true;
        }
        return false;
    default:
        return false;
    }
}
