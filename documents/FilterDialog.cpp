/*
 * Builds and runs the filter dialog that a listing's own dialog sets up through Listing and fills
 * from its kept criteria. The constructor lays out one gradient header per criterion with its rows
 * below it. Each header is recorded as a Switch whose bool points at one of the public *Checked
 * fields and whose controls that field enables. Typing aids register leader and follower pairs and
 * the edits where Enter moves on. SetCriteria writes the fields and controls, showEvent repaints
 * the switches and sets the kind, done checks and normalises the ranges, and Criteria reads
 * everything back. The budget line and the beneficiary come from the TFilterPickers callbacks and
 * are held in IdFnm, IdBen and the shown texts.
 */
#include "documents/FilterDialog.h"

#include "controls/FxLabel.h"
#include "controls/Gradient.h"
#include "controls/NumEdit.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Routines.h"
#include "ui/FormKit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// Header gradients start at kGreen and end at kLime while their criterion is on, or at black while
// it is off (see ShowCriterion).
const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);

// Adds the widgets left to right, then a stretch. The stretch keeps the row packed to the left
// instead of spreading it over the dialog's fixed width.
void AddWidgets(QHBoxLayout* row, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch();
}

} // namespace

// Each Add* helper creates its widgets and stores them in the public pointer fields. Widgets that
// this listing's layout does not build stay null, and later code tests those nulls (cmbTypeDep,
// lInt, lNomBen, edMtMinBen, btnClearBen) to tell the two layouts apart.
TFilterDialog::TFilterDialog(QWidget* parent, const Listing& listing, TFilterPickers pickers)
    : QDialog(parent), m_listing(listing), m_pickers(std::move(pickers))
{
    setObjectName(QString::fromLatin1(listing.name));
    setWindowTitle(listing.title);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);

    if (listing.expenses)
        AddExpenseKind(layout);
    // The AddCriterion calls run in the order of the Criterion enum: numbers, dates, budget line,
    // amounts, then the fifth switch. Each switch's index in m_switches therefore equals its enum
    // value.
    AddNumberRange(layout, AddCriterion(layout, "lblNum", "gradNum", listing.numberCaption, &NumChecked, &lblNum,
                                        &gradNum));
    AddDateRange(layout, AddCriterion(layout, "lblDate", "gradDate", QStringLiteral("Date"), &DateChecked, &lblDate,
                                      &gradDate));
    AddBudgetLineRow(layout, AddCriterion(layout, "lblImput", "gradImput", QStringLiteral("Imputation"),
                                          &ImputChecked, &lblImput, &gradImput));
    // lInt shows the picked budget line's title between the budget line row and the amounts. Only
    // the expense layout builds it, and ShowBudgetLine checks it for null.
    if (listing.expenses) {
        lInt = new QLabel(this);
        lInt->setObjectName(QStringLiteral("lInt"));
        lInt->setWordWrap(true);
        lInt->setContentsMargins(12, 0, 0, 0);
        layout->addWidget(lInt);
    }
    // The amount criterion's index is passed to AddAmountRange, so the min and max edits join this
    // switch's controls.
    const int mt = AddCriterion(layout, "lblMt", "gradMt", listing.amountCaption, &MtChecked, &lblMt, &gradMt);
    AddAmountRange(layout, mt, "edMtMin", "edMtMax", &edMtMin, &edMtMax);
    if (listing.expenses)
        AddBeneficiaryCriterion(layout);
    else
        AddBeneficiaryGroup(layout);
    AddApplyButtons(layout);

    // btnGetImput and btnGetBen exist in both layouts. btnClearBen exists only in the sheet and
    // order layout, hence the test before connecting it.
    connect(btnGetImput, &QPushButton::clicked, this, Guarded([this] { btnGetImputClick(); }));
    connect(btnGetBen, &QPushButton::clicked, this, Guarded([this] { btnGetBenClick(); }));
    if (btnClearBen)
        connect(btnClearBen, &QPushButton::clicked, this, Guarded([this] { btnClearBenClick(); }));
    setFixedWidth(listing.width);
}

// ---------------------------------------------------------------------------
// Building

int TFilterDialog::AddCriterion(QBoxLayout* layout, const char* labelName, const char* gradientName,
                                const QString& caption, bool* on, QLabel** labelOut, TGradient** gradientOut)
{
    // Returns the new switch's index. The caption label is a child of the gradient, placed at
    // (6,2). The event filter on the label lets eventFilter turn a click on the caption into the
    // same toggle as a click on the gradient.
    auto* gradient = new TGradient(this);
    gradient->setObjectName(QString::fromLatin1(gradientName));
    gradient->SetStyle(gsLinearH);
    gradient->setFixedHeight(20);
    gradient->setCursor(Qt::PointingHandCursor);
    TFxLabel* label = MakeEffectLabel(gradient, labelName, caption, tsShadow, Qt::white);
    label->SetShadowDepth(1);
    label->move(6, 2);
    label->adjustSize();
    label->installEventFilter(this);
    layout->addWidget(gradient);

    // The lambda captures the index rather than a reference to the appended Switch, because later
    // appends can reallocate m_switches.
    const int index = int(m_switches.size());
    m_switches.append(Switch{on, label, gradient, {}});
    connect(gradient, &TGradient::clicked, this, Guarded([this, index] { ToggleCriterion(index); }));
    *labelOut = label;
    *gradientOut = gradient;
    return index;
}

// Each row is a plain widget with a 12-pixel left margin, so it sits indented under its header.
// The caller fills the returned layout.
QHBoxLayout* TFilterDialog::AddRow(QBoxLayout* layout)
{
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(w);
    return h;
}

void TFilterDialog::AddExpenseKind(QBoxLayout* layout)
{
    auto* kind = new QHBoxLayout;
    lTypeDep = new QLabel(QStringLiteral("Type : "), this);
    cmbTypeDep = new QComboBox(this);
    cmbTypeDep->setObjectName(QStringLiteral("cmbTypeDep"));
    // The item order matters. Item 0 means every kind, showEvent selects a caller's fixed kind at
    // its database code plus one, and Criteria stores the current item as kindIndex.
    cmbTypeDep->addItems({QStringLiteral("Toutes les dépenses"), QStringLiteral("Factures"),
                          QStringLiteral("Missions et autres dépenses"), QStringLiteral("Charges salariales à mandater"),
                          QStringLiteral("Charges salariales à engager")});
    kind->addWidget(lTypeDep);
    kind->addWidget(cmbTypeDep, 1);
    layout->addLayout(kind);
}

void TFilterDialog::AddNumberRange(QBoxLayout* layout, int criterion)
{
    QHBoxLayout* row = AddRow(layout);
    auto* lFrom = new QLabel(QStringLiteral("Du N° : "), this);
    edNumD = MakeNumberEdit("edNumD");
    auto* lTo = new QLabel(QStringLiteral("Au N° : "), this);
    edNumF = MakeNumberEdit("edNumF");
    AddWidgets(row, {lFrom, edNumD, lTo, edNumF});
    // All four widgets join the switch, so switching the numbers off greys both the labels and the
    // edits.
    m_switches[criterion].controls += {lFrom, edNumD, lTo, edNumF};
    // The "to" edit follows as plain text (amount false): Lead tests it for being empty, not for
    // 0.
    FollowLeader(edNumD, edNumF, false);
}

void TFilterDialog::AddDateRange(QBoxLayout* layout, int criterion)
{
    QHBoxLayout* row = AddRow(layout);
    auto* lFrom = new QLabel(QStringLiteral("Du : "), this);
    DateD = MakeDateEdit("DateD", "btnGetDateD", &btnGetDateD);
    auto* lTo = new QLabel(QStringLiteral("Au : "), this);
    DateF = MakeDateEdit("DateF", "btnGetDateF", &btnGetDateF);
    AddWidgets(row, {lFrom, DateD, btnGetDateD, lTo, DateF, btnGetDateF});
    m_switches[criterion].controls += {lFrom, DateD, btnGetDateD, lTo, DateF, btnGetDateF};
    // The dates start at the reset range. The edits therefore hold dates even when SetCriteria is
    // never called before done checks them.
    const TFilterCriteria reset = TFilterCriteria::Reset();
    DateD->setText(DateText(reset.dateFrom));
    DateF->setText(DateText(reset.dateTo));
}

void TFilterDialog::AddAmountRange(QBoxLayout* layout, int criterion, const char* minName, const char* maxName,
                                   TNumEdit** min, TNumEdit** max)
{
    QHBoxLayout* row = AddRow(layout);
    auto* lMin = new QLabel(QStringLiteral("Mt Min : "), this);
    *min = MakeRangeAmountEdit(minName);
    auto* lMax = new QLabel(QStringLiteral("Mt Max : "), this);
    *max = MakeRangeAmountEdit(maxName);
    AddWidgets(row, {lMin, *min, lMax, *max});
    m_switches[criterion].controls += {lMin, *min, lMax, *max};
    // The maximum follows as an amount: Lead tests it for 0 or unreadable rather than for empty
    // text.
    FollowLeader(*min, *max, true);
}

void TFilterDialog::AddBudgetLineRow(QBoxLayout* layout, int criterion)
{
    QHBoxLayout* row = AddRow(layout);
    edChap = MakeKeyEdit("edChap", 60);
    edArt = MakeKeyEdit("edArt", 36);
    edPar = MakeKeyEdit("edPar", 36);
    btnGetImput = MakeButton(this, "btnGetImput", QStringLiteral("..."), QStringLiteral("Choisir l'imputation"));
    btnGetImput->setFixedWidth(28);
    AddWidgets(row, {edChap, edArt, edPar, btnGetImput});
    // Only the picker button joins the switch. The key edits are read-only and take no focus, so
    // they just show the chosen line whatever the switch state.
    m_switches[criterion].controls += btnGetImput;
}

void TFilterDialog::AddBeneficiaryCriterion(QBoxLayout* layout)
{
    // In the expense layout this is the fifth AddCriterion call. Its index is therefore crBen,
    // which ToggleCriterion relies on to forget the beneficiary when the switch goes off.
    const int ben = AddCriterion(layout, "lblBen", "gradBen", QStringLiteral("Bénéficiaire"), &BenChecked, &lblBen,
                                 &gradBen);
    QHBoxLayout* benRow = AddRow(layout);
    lNomBen = new QLabel(this);
    lNomBen->setObjectName(QStringLiteral("lNomBen"));
    lNomBen->setMinimumWidth(260);
    lNomBen->setFrameShape(QFrame::StyledPanel);
    btnGetBen = MakeButton(this, "btnGetBen", QStringLiteral("..."), QStringLiteral("Choisir le bénéficiaire"));
    btnGetBen->setFixedWidth(28);
    benRow->addWidget(lNomBen, 1);
    benRow->addWidget(btnGetBen);
    m_switches[ben].controls += btnGetBen;
}

void TFilterDialog::AddBeneficiaryGroup(QBoxLayout* layout)
{
    // In the sheet and order layout the beneficiary has no switch: it is only shown, picked or
    // cleared. The group also holds the criterion on the amounts of the document's expenses, whose
    // switch takes the fifth index.
    auto* box = new QGroupBox(QStringLiteral("Bénéficiaire"), this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(6, 4, 6, 6);
    auto* benRow = new QHBoxLayout;
    benRow->addWidget(new QLabel(QStringLiteral("Nom : "), box));
    edNomBen = MakeEdit(box, "edNomBen", 0, true);
    edNomBen->setFocusPolicy(Qt::NoFocus);
    btnGetBen = MakeButton(box, "btnGetBen", QStringLiteral("..."), QStringLiteral("Choisir le bénéficiaire"));
    btnGetBen->setFixedWidth(28);
    btnClearBen = MakeButton(box, "btnClearBen", QStringLiteral("X"), QStringLiteral("Aucun bénéficiaire"));
    btnClearBen->setFixedWidth(28);
    benRow->addWidget(edNomBen, 1);
    benRow->addWidget(btnGetBen);
    benRow->addWidget(btnClearBen);
    boxLayout->addLayout(benRow);
    const int mtBen = AddCriterion(boxLayout, "lblMtBen", "gradMtBen", QStringLiteral("Montant"), &MtBenChecked,
                                   &lblMtBen, &gradMtBen);
    AddAmountRange(boxLayout, mtBen, "edMtMinBen", "edMtMaxBen", &edMtMinBen, &edMtMaxBen);
    layout->addWidget(box);
}

void TFilterDialog::AddApplyButtons(QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = MakeButton(this, "btnOk", QStringLiteral("Appliquer"));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Annuler"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Both buttons end in the overridden done(). Annuler is therefore refused too while a range is
    // out of order or a date is unreadable.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* TFilterDialog::MakeNumberEdit(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(100);
    // The pattern accepts digits only, including the empty text. done later turns empty text into
    // "-1".
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->installEventFilter(this);
    // Listing the edit in m_enterMovesOn makes eventFilter turn Enter into a move to the next
    // control.
    m_enterMovesOn.append(e);
    return e;
}

QLineEdit* TFilterDialog::MakeDateEdit(const char* name, const char* buttonName, QToolButton** button)
{
    QLineEdit* e = MakeEdit(this, name, 10);
    e->setFixedWidth(90);
    e->setAlignment(Qt::AlignCenter);
    e->installEventFilter(this);
    m_enterMovesOn.append(e);
    *button = MakePickButton(this, buttonName, QStringLiteral("Calendrier"));
    AttachDateField(e, *button,
                    TDateFieldRules{.buttonAsks = false, .doubleClick = TDateFieldRules::DoubleClick::Calendar});
    return e;
}

TNumEdit* TFilterDialog::MakeRangeAmountEdit(const char* name)
{
    return MakeAmountEdit(this, name, 120);
}

QLineEdit* TFilterDialog::MakeKeyEdit(const char* name, int width)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

// ---------------------------------------------------------------------------
// The criteria in and out

void TFilterDialog::SetCriteria(const TFilterCriteria& f)
{
    // Only the fields and the controls are set here. The switches are repainted at the end through
    // ShowCriteria, and again by showEvent.
    NumChecked = f.num;
    DateChecked = f.date;
    ImputChecked = f.imput;
    MtChecked = f.mt;
    BenChecked = f.ben;
    MtBenChecked = f.mtBen;
    // TypeDepIndex is not shown yet: showEvent selects it in the combo unless the caller has fixed
    // a kind.
    TypeDepIndex = f.kindIndex;
    // A number stored as "-1" was left empty: it shows empty, ready to be typed.
    edNumD->setText(f.NumberFrom());
    edNumF->setText(f.NumberTo());
    DateD->setText(DateText(f.dateFrom));
    DateF->setText(DateText(f.dateTo));
    edMtMin->SetAsCurrency(f.mtMin);
    edMtMax->SetAsCurrency(f.mtMax);
    // The second amount range exists only in the sheet and order layout.
    if (edMtMinBen) {
        edMtMinBen->SetAsCurrency(f.mtMinBen);
        edMtMaxBen->SetAsCurrency(f.mtMaxBen);
    }
    // ShowBudgetLine also sets IdFnm and the title, so the budget line goes through Criteria
    // unchanged.
    ShowBudgetLine(f.idFnm, f.chap, f.art, f.par, f.intitule);
    IdBen = f.idBen;
    SetBeneficiaryName(f.benName);
    ShowCriteria();
}

TFilterCriteria TFilterDialog::Criteria() const
{
    // Reads the controls' current text. After done, a number that was left empty therefore reads
    // "-1".
    TFilterCriteria f;
    f.num = NumChecked;
    f.date = DateChecked;
    f.imput = ImputChecked;
    f.mt = MtChecked;
    f.ben = BenChecked;
    f.mtBen = MtBenChecked;
    // Without the combo (sheet and order listings), kindIndex keeps TFilterCriteria's default. A
    // combo with no current item (index -1) reads as 0.
    if (cmbTypeDep)
        f.kindIndex = cmbTypeDep->currentIndex() < 0 ? 0 : cmbTypeDep->currentIndex();
    f.numFrom = edNumD->text();
    f.numTo = edNumF->text();
    f.dateFrom = ParseDate(DateD->text());
    f.dateTo = ParseDate(DateF->text());
    // An amount the edit cannot read is stored as a default Currency instead of failing.
    f.mtMin = edMtMin->TryAsCurrency().value_or(Currency());
    f.mtMax = edMtMax->TryAsCurrency().value_or(Currency());
    if (edMtMinBen) {
        f.mtMinBen = edMtMinBen->TryAsCurrency().value_or(Currency());
        f.mtMaxBen = edMtMaxBen->TryAsCurrency().value_or(Currency());
    }
    f.idFnm = IdFnm;
    f.chap = edChap->text();
    f.art = edArt->text();
    f.par = edPar->text();
    f.intitule = m_intitule;
    f.idBen = IdBen;
    f.benName = BeneficiaryName();
    return f;
}

void TFilterDialog::ShowBudgetLine(qint64 idFnm, const QString& chap, const QString& art, const QString& par,
                                   const QString& intitule)
{
    // The title is kept in m_intitule as well as in lInt, so Criteria can return it in the layout
    // that has no lInt.
    IdFnm = idFnm;
    edChap->setText(chap);
    edArt->setText(art);
    edPar->setText(par);
    m_intitule = intitule;
    if (lInt)
        lInt->setText(intitule);
}

void TFilterDialog::SetBeneficiaryName(const QString& name)
{
    // The constructor builds exactly one of lNomBen (expense layout) and edNomBen (group layout),
    // so the null test picks the layout.
    if (lNomBen)
        lNomBen->setText(name);
    else
        edNomBen->setText(name);
}

QString TFilterDialog::BeneficiaryName() const
{
    return lNomBen ? lNomBen->text() : edNomBen->text();
}

// ---------------------------------------------------------------------------
// The switches

void TFilterDialog::ShowCriterion(int criterion)
{
    // c.on points at a public *Checked field, so a value the caller set directly shows here. The
    // criterion's controls are enabled exactly while that field is true.
    Switch& c = m_switches[criterion];
    for (QWidget* w : c.controls)
        w->setEnabled(*c.on);
    c.gradient->BeginUpdate();
    c.gradient->SetColorBegin(kGreen);
    c.gradient->SetColorEnd(*c.on ? kLime : QColor(Qt::black));
    c.gradient->EndUpdate();
}

void TFilterDialog::ShowCriteria()
{
    for (int i = 0; i < m_switches.size(); ++i)
        ShowCriterion(i);
}

void TFilterDialog::ToggleCriterion(int criterion)
{
    // The method is public and takes a plain int, so an index outside m_switches is ignored.
    if (criterion < 0 || criterion >= m_switches.size())
        return;
    bool* on = m_switches[criterion].on;
    *on = !*on;
    ShowCriterion(criterion);
    // Switching the expense listing's beneficiary off forgets it; the budget
    // line is kept.
    if (criterion == crBen && !*on && m_listing.expenses)
        btnClearBenClick();
}

void TFilterDialog::showEvent(QShowEvent* event)
{
    // Repaints the switches every time the dialog shows, because the *Checked fields may have been
    // set directly since the last repaint.
    QDialog::showEvent(event);
    ShowCriteria();
    if (cmbTypeDep) {
        // With a caller's kind, the combo is locked on that kind. For example, a kind whose code
        // is 2 selects item 3. Without one, the kept index comes back and the user may change it.
        const bool anyKind = !TypeDep;
        cmbTypeDep->setEnabled(anyKind);
        lTypeDep->setEnabled(anyKind);
        cmbTypeDep->setCurrentIndex(anyKind ? TypeDepIndex : toDb(*TypeDep) + 1);
    }
}

// ---------------------------------------------------------------------------
// The choices

void TFilterDialog::btnGetImputClick()
{
    // The picker returns nothing when the user cancels, and the line already shown is then kept.
    if (const std::optional<TPickedBudgetLine> line = m_pickers.budgetLine(this))
        ShowBudgetLine(line->idFnm, line->chap, line->art, line->par, line->intitule);
}

void TFilterDialog::btnGetBenClick()
{
    // A cancelled choice keeps the beneficiary shown, which is the one that filters.
    const std::optional<TPickedBeneficiary> ben = m_pickers.beneficiary(this);
    if (!ben)
        return;
    IdBen = ben->idBen;
    SetBeneficiaryName(ben->name);
}

void TFilterDialog::btnClearBenClick()
{
    // -1 means no beneficiary, the same default as TPickedBeneficiary's id.
    IdBen = -1;
    SetBeneficiaryName(QString());
}

// ---------------------------------------------------------------------------
// Typing aids

void TFilterDialog::FollowLeader(QLineEdit* leader, QWidget* follower, bool amount)
{
    // Registers the pair and installs the filter on the leader. The connection captures the index
    // into m_follows, not a reference, because later appends can reallocate the list.
    m_follows.append(Follow{leader, follower, amount});
    leader->installEventFilter(this);
    const int index = int(m_follows.size()) - 1;
    connect(leader, &QLineEdit::textEdited, this, [this, index] { Lead(m_follows[index]); });
}

void TFilterDialog::Lead(Follow& f)
{
    // On the first edit after the leader gains focus, Lead decides once whether the follower
    // follows. While it does, each edit copies the leader's whole text. Example: with "to" empty,
    // typing 1 then 2 in "from" sets "to" to 1, then 12. Had "to" held 30, it would stay 30.
    auto* leader = static_cast<QLineEdit*>(f.leader);
    if (f.firstKey) {
        f.firstKey = false;
        if (f.amount) {
            const std::optional<Currency> max = static_cast<TNumEdit*>(f.follower)->TryAsCurrency();
            // An amount follower follows when it cannot be read or reads 0.
            f.follows = !max || max->isZero();
        } else {
            f.follows = static_cast<QLineEdit*>(f.follower)->text().isEmpty();
        }
    }
    if (f.follows)
        static_cast<QLineEdit*>(f.follower)->setText(leader->text());
}

bool TFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A header's caption passes its clicks on to the header.
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < m_switches.size(); ++i)
            if (watched == m_switches[i].label) {
                // The toggle runs guarded, and returning true consumes the release.
                RunGuarded([this, i] { ToggleCriterion(i); });
                return true;
            }
    // The press on a caption is swallowed as well, so only the release acts.
    if (event->type() == QEvent::MouseButtonPress)
        for (const Switch& c : m_switches)
            if (watched == c.label)
                return true;
    for (Follow& f : m_follows) {
        if (watched != f.leader)
            continue;
        // Focus in rearms the first-key test. Focus out stops the following until the next focus
        // and first key.
        if (event->type() == QEvent::FocusIn)
            f.firstKey = true;
        if (event->type() == QEvent::FocusOut)
            f.follows = false;
    }
    // Enter in a number or a date moves on to the next control.
    if (event->type() == QEvent::KeyPress && m_enterMovesOn.contains(qobject_cast<QLineEdit*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Consuming Enter keeps it from reaching the dialog, where it could press a default
            // button and close the dialog.
            focusNextChild();
            return true;
        }
    }
    // Every other event goes on to the base class unchanged.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Closing

void TFilterDialog::done(int result)
{
    // The ranges are checked whichever way the dialog closes; a number left
    // empty bounds nothing, so it is never out of order.
    edNumD->setText(edNumD->text().trimmed());
    edNumF->setText(edNumF->text().trimmed());
    // Text order compares character by character. "9" to "10" is refused because "9" sorts after
    // "1", while "09" to "10" passes.
    if (!edNumD->text().isEmpty() && !edNumF->text().isEmpty()
        && QString::compare(edNumD->text(), edNumF->text()) > 0) {
        ShowInfo(QStringLiteral("Le numéro de fin doit être supérieur ou égal au N° de début !"));
        edNumD->setFocus();
        return;
    }
    const QDate from = ParseDate(DateD->text());
    const QDate to = ParseDate(DateF->text());
    // Both dates must parse. When both fail, the start date's message is shown and the start date
    // gets focus.
    if (!from.isValid() || !to.isValid()) {
        QLineEdit* wrong = from.isValid() ? DateF : DateD;
        ShowInfo(from.isValid() ? QStringLiteral("La date de fin est incorrecte !")
                                : QStringLiteral("La date de début est incorrecte !"));
        wrong->setFocus();
        return;
    }
    // Dates compare as dates, not as text. This check runs only once both dates are known to be
    // valid.
    if (to < from) {
        ShowInfo(QStringLiteral("Le Date de fin doit être supérieure ou égale à la date de début !"));
        DateD->setFocus();
        return;
    }
    // The dates are rewritten as DateText formats them, so typed text comes back in that form.
    DateD->setText(DateText(from));
    DateF->setText(DateText(to));
    // Empty numbers become "-1" only after the order check above, which skipped them.
    if (edNumD->text().isEmpty())
        edNumD->setText(QStringLiteral("-1"));
    if (edNumF->text().isEmpty())
        edNumF->setText(QStringLiteral("-1"));
    // Reached only when every check passed. Each failure returned earlier with the dialog still
    // open.
    QDialog::done(result);
}
