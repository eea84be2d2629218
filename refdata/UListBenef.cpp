/*
 * Lists the beneficiaries and lets the user open, delete or pick one, with two filters on the
 * rows. The type box is applied when the rows are read, through the model's reader. A type-ahead
 * prefix on the name is applied on the client, through a model filter. The prefix lives in a
 * file-level string, so it stays in force across openings of the list. Key presses from the form
 * and its children pass through eventFilter, which grows or shrinks the prefix. Status panels 3
 * and 4 show whether a filter is on and what its text is.
 */
#include "refdata/UListBenef.h"

#include "data/MenuItems.h"
#include "refdata/RefDataStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "security/Rights.h"
#include "refdata/UBenef.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace {

// Kept for the whole run of the program, shared by every opening of the list.
QString g_typeAhead;

// The type box lists the three types at their stored number, then "TOUS".
constexpr int TousIndex = 3;

// Upper case of the letters a to z only.
QString FoldAsciiLetters(const QString& s)
{
    // Only a to z are shifted, by 32: "Dupont" becomes "DUPONT", but "é" stays "é" and so does not
    // match "É".
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

// The rows whose name passes the type-ahead text.
QueryTableModel::Filter TypeAheadFilter()
{
    // The lambda reads g_typeAhead each time it is called, not when it is made.
    return [](const QueryRow& r) { return TfrmListBenef::NameMatches(TBeneficiaryStore::NameOf(r), g_typeAhead); };
}

} // namespace

// Returns true only when the beneficiary was deleted.
bool DeleteBeneficiary(qint64 idBen)
{
    // An expense may be recorded for the beneficiary while the question is on
    // screen: the store decides again on the beneficiary locked.
    TBeneficiaryStore beneficiaries;
    return ConfirmAndDeleteUnless(beneficiaries.DeleteRefusal(idBen),
                                  QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"),
                                  [&] { beneficiaries.Delete(idBen); });
}

QString TfrmListBenef::TypeAheadText()
{
    return g_typeAhead;
}

void TfrmListBenef::ResetTypeAhead()
{
    g_typeAhead.clear();
}

bool TfrmListBenef::NameMatches(const QString& name, const QString& typeAhead)
{
    // An empty type-ahead lets every row through.
    if (typeAhead.isEmpty())
        return true;
    // Only the name's first typeAhead.size() characters are compared: "Benali" with "ben" gives
    // "BEN" == "BEN"; a name "Be" with "Ben" gives "BE" against "BEN", which is no match.
    return FoldAsciiLetters(name.left(typeAhead.size())) == FoldAsciiLetters(typeAhead);
}

TfrmListBenef::TfrmListBenef(QWidget* parent)
    : TRefListForm(Options{.statusPanels = 5, .popupIsContextMenu = true, .okInTopPanel = false}, parent)
{
    setObjectName(QStringLiteral("frmListBenef"));
    setWindowTitle(QStringLiteral("Bénéficiaires"));
    resize(760, 520);
    grdBenef = grid();
    grdBenef->setObjectName(QStringLiteral("grdBenef"));
    btnModif->setToolTip(QStringLiteral("Mise à jour des fournisseurs"));
    btnMenu->setText(QStringLiteral("Menu"));

    btnPrint = MakeButton(pnlTop, "btnPrint", QStringLiteral("Imprimer"), QStringLiteral("Imprimer le listing"));
    // The print button goes at position 2 of the top row; the type label and box follow at 4 and
    // 5, after a spacing at 3.
    m_topLayout->insertWidget(2, btnPrint);
    auto* lType = new QLabel(QStringLiteral("Type Bénéf.: "), pnlTop);
    cmbTypeBen = new QComboBox(pnlTop);
    cmbTypeBen->setObjectName(QStringLiteral("cmbTypeBen"));
    // The item order must match the stored type numbers 0 to 2, with "<Tous>" at TousIndex.
    cmbTypeBen->addItems({QStringLiteral("FOURNISSEUR"), QStringLiteral("EMPLOYE"), QStringLiteral("AUTRE"),
                          QStringLiteral("<Tous>")});
    lType->setBuddy(cmbTypeBen);
    m_topLayout->insertSpacing(3, 16);
    m_topLayout->insertWidget(4, lType);
    m_topLayout->insertWidget(5, cmbTypeBen);

    pnlSelect = new QFrame(this);
    pnlSelect->setObjectName(QStringLiteral("pnlSelect"));
    pnlSelect->setFrameShape(QFrame::StyledPanel);
    auto* sel = new QHBoxLayout(pnlSelect);
    sel->setContentsMargins(4, 4, 4, 4);
    sel->addStretch(1);
    // OK is moved out of the top panel into pnlSelect, which FormShow shows only in select mode.
    btnOk->setParent(pnlSelect);
    sel->addWidget(btnOk);
    m_layout->insertWidget(2, pnlSelect);

    mnModif->setText(QStringLiteral("Ajouter/Modifier"));
    mnCancelFilter = new QAction(QStringLiteral("Annuler le filtre"), this);
    mnCancelFilter->setObjectName(QStringLiteral("mnCancelFilter"));
    mnPrint = new QAction(QStringLiteral("Imprimer le listing"), this);
    mnPrint->setObjectName(QStringLiteral("mnPrint"));
    BindButton(btnPrint, mnPrint);
    // Both new entries go in before mnClose, so "Quitter" stays last in the menu.
    PopMenu->insertAction(mnClose, mnCancelFilter);
    PopMenu->insertAction(mnClose, mnPrint);
    mnClose->setText(QStringLiteral("Quitter"));

    model()->addColumn(QStringLiteral("NOM"), QStringLiteral("Nom/Raison sociale"));
    model()->addColumn(QStringLiteral("ADR"), QStringLiteral("Adresse"));
    model()->setKeyFields({QStringLiteral("ID_BEN")});
    model()->setRowTint(EvenRowTint(QColor(0xF2, 0xF2, 0xF2)));

    model()->setReader([this] {
        // Index -1 (no choice) or 3 reads every type; any other index is turned into a
        // BeneficiaryType, so index 1 reads the EMPLOYE rows.
        const int type = cmbTypeBen->currentIndex();
        return m_store.ReadList(type < 0 || type == TousIndex ? std::nullopt
                                                              : std::optional(fromDb<BeneficiaryType>(type)));
    });
    FollowRowCount(model(), stBar, 2, QStringLiteral(" Bénéfs"));

    connect(cmbTypeBen, &QComboBox::activated, this, Guarded([this] { cmbTypeBenCloseUp(); }));
    connect(mnCancelFilter, &QAction::triggered, this, Guarded([this] { CancelFilter(); }));
    // Key preview: the key F, wherever it is pressed, and the type-ahead typed in the grid.
    installEventFilter(this);
    // Only the widgets that exist now get the filter; a child created later would not feed the key
    // preview.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TfrmListBenef::~TfrmListBenef() = default;

void TfrmListBenef::FormShow()
{
    pnlSelect->setVisible(SelectMode);
    const int type = TypeBen ? toDb(*TypeBen) : -1;
    // A TypeBen that is unset or out of range selects "<Tous>".
    cmbTypeBen->setCurrentIndex(type < 0 || type >= TousIndex ? TousIndex : type);
    // The filter is set before the read, so a prefix typed during an earlier opening applies at
    // once.
    model()->setFilter(TypeAheadFilter());
    ReadRows();
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
    stBar->SetPanel(3, QStringLiteral("Filtre ..."));
}

void TfrmListBenef::ReadRows()
{
    model()->reload();
    // The buttons follow the new row count.
    UpdateButtons();
}

void TfrmListBenef::cmbTypeBenCloseUp()
{
    ReadRows();
}

void TfrmListBenef::TypeAheadChanged()
{
    model()->setFilter(TypeAheadFilter());
    // Panel 3 shows the flag only while there is text; panel 4 shows the text itself.
    stBar->SetPanel(3, g_typeAhead.isEmpty() ? QString() : QStringLiteral("Filtre ..."));
    stBar->SetPanel(4, g_typeAhead);
    UpdateButtons();
}

void TfrmListBenef::AddTypeAhead(const QString& character)
{
    g_typeAhead += character;
    TypeAheadChanged();
}

void TfrmListBenef::RemoveTypeAheadChar()
{
    // Backspace on an empty prefix neither refilters nor touches the status bar.
    if (g_typeAhead.isEmpty())
        return;
    g_typeAhead.chop(1);
    TypeAheadChanged();
}

void TfrmListBenef::CancelFilter()
{
    g_typeAhead.clear();
    TypeAheadChanged();
    stBar->SetPanel(3, QString());
    stBar->SetPanel(4, QString());
}

void TfrmListBenef::UpdateButtons()
{
    // Only Delete and Print follow the rows; Modif stays on, so the user can add to an empty list.
    const bool rows = !model()->isEmpty();
    mnDelete->setEnabled(rows);
    mnPrint->setEnabled(rows);
}

void TfrmListBenef::RunRecordWindow()
{
    TfrmBenef f(this);
    // An empty list opens the record window with -1.
    f.IdBen = model()->isEmpty() ? -1 : TBeneficiaryStore::KeyOf(model()->current());
    f.exec();
}

void TfrmListBenef::DeleteCurrent()
{
    // The write right on the beneficiary menu item is checked before the question is asked.
    if (!CanWrite(MenuItem::mnBenef, CurrentUserId))
        DenyWriteAccess();
    if (DeleteBeneficiary(TBeneficiaryStore::KeyOf(model()->current()))) {
        model()->refresh();
        // After a deletion the first row becomes current.
        model()->setCurrentRow(0);
        }
}

void TfrmListBenef::SetResults(bool ok)
{
    if (ok && !model()->isEmpty()) {
        IdBen = TBeneficiaryStore::KeyOf(model()->current());
        NomBen = TBeneficiaryStore::NameOf(model()->current());
    } else {
        // On cancel or an empty list the caller gets id 0 and an empty name.
        IdBen = 0;
        NomBen.clear();
    }
}

void TfrmListBenef::keyPressEvent(QKeyEvent* event)
{
    // A first Escape clears an active type-ahead; only an Escape with no prefix left closes the
    // dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!g_typeAhead.isEmpty())
            RunGuarded([this] { CancelFilter(); });
        else
            reject();
        return;
    }
    TRefListForm::keyPressEvent(event);
}

bool TfrmListBenef::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Checked before the grid test, so F adds "F" from any widget, the type box included, and
        // is consumed; since Qt::Key_F also covers a lower-case f, the grid never sees it as text.
        if (ke->key() == Qt::Key_F) {
            RunGuarded([this] { AddTypeAhead(QStringLiteral("F")); });
            return true;
        }
        // The other type-ahead keys count only when they are pressed in the grid.
        if (watched == grdBenef) {
            if (ke->key() == Qt::Key_Backspace) {
                RunGuarded([this] { RemoveTypeAheadChar(); });
                return true;
            }
            const QString text = ke->text();
            // Any single printable character typed without Ctrl is consumed, even when it is not
            // added.
            if (text.size() == 1 && text.at(0).isPrint() && !(ke->modifiers() & Qt::ControlModifier)) {
                // Characters above "0" go to the type-ahead; the others (blank,
                // "0", "-", ".", "/") do nothing.
                if (text.at(0).unicode() > u'0')
                    RunGuarded([this, text] { AddTypeAhead(text); });
                return true;
            }
        }
    }
    // Every other event goes to the base form's filter.
    return TRefListForm::eventFilter(watched, event);
}

void TfrmListBenef::resizeEvent(QResizeEvent* event)
{
    TRefListForm::resizeEvent(event);
    // Column 0 takes whatever the address column leaves: at the initial width of 760 it is 465
    // pixels, and never less than 60.
    grdBenef->setColumnWidth(0, std::max(60, width() - 295));
}
