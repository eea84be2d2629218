/*
 * Builds the settings dialog as three tabs of fields, fills them from the settings file, and
 * writes back what the user changed. The constructor builds every page first, because the page
 * builders set the widget members that the later connections and FormCreate use. FormCreate loads
 * m_read and then takes m_shown, the form's own reading of what it has just displayed. On OK,
 * Entered checks the city and the two ceilings. btnOkClick then compares the entry with m_shown,
 * passes both to WriteChangedParamSettings, and applies the entry only after a write that threw
 * nothing.
 */
#include "shell/UOption.h"

#include "controls/NumEdit.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/Refusal.h"
#include "data/AccessRights.h"
#include "ui/FormKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// A group of captioned fields, one a row.
QGroupBox* MakeGroup(QWidget* parent, const QString& title, QFormLayout** form)
{
    // The form layout is created on the group and handed back through the out parameter, so the
    // caller fills the rows while the group keeps the layout.
    auto* group = new QGroupBox(title, parent);
    *form = new QFormLayout(group);
    (*form)->setLabelAlignment(Qt::AlignRight);
    return group;
}

// A text field of the dialog: where it goes, its name and its caption.
struct TextField {
    // Address of the dialog member that receives the created edit, so one list both builds the
    // rows and sets the members.
    QLineEdit** edit;
    const char* name;
    const char* caption;
};

// A group of text fields, one a row.
QGroupBox* MakeTextGroup(QWidget* parent, const QString& title, std::initializer_list<TextField> fields)
{
    QFormLayout* form = nullptr;
    QGroupBox* group = MakeGroup(parent, title, &form);
    // Rows follow the list's order. Each edit is stored through its member pointer before its row
    // is added, so the dialog can reach every field while the group stays its parent.
    for (const TextField& field : fields) {
        *field.edit = MakeEdit(group, field.name);
        form->addRow(QString::fromUtf8(field.caption), *field.edit);
    }
    return group;
}

// An amount field with its currency after it.
QWidget* WithCurrency(QWidget* parent, TNumEdit* edit)
{
    // Zero margins keep this row as high as the plain edits of the form. The trailing stretch
    // keeps the amount and its currency together at the left instead of spreading them across the
    // row.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(new QLabel(QStringLiteral("DA"), row));
    layout->addStretch();
    return row;
}

// The item positions are the stored policy values: 0 proceeds, 1 refuses, 2 asks. Shown stores
// currentIndex as it is, and FormCreate selects by the stored value, so this order must not
// change.
QComboBox* MakePolicyCombo(QWidget* parent, const char* name, const char* proceed, const char* refuse)
{
    QComboBox* combo = MakeCombo(parent, name);
    combo->addItems({QString::fromUtf8(proceed), QString::fromUtf8(refuse), QStringLiteral("Demander mon avis")});
    return combo;
}

// The item of a stored policy; a value the checks do not know is shown (and
// then stored) as "ask", which is how the checks treat it.
int PolicyIndex(std::uint8_t policy)
{
    // Example: a stored 1 selects the refuse item, and a stored value above PolicyAsk, such as
    // 200, selects the PolicyAsk item.
    return policy <= PolicyAsk ? int(policy) : PolicyAsk;
}

} // namespace

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Paramètres "));

    // The pages are built before any connection below, because each builder creates and stores the
    // line edits that the loop connects; connecting first would use members not yet set.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pages are made without a parent, and addTab gives them to the tab widget.
    pgParams = BuildParamsPage();
    TabSheet2 = BuildDecisionsPage();
    pgInstall = BuildInstallationPage();
    PageControl1->addTab(pgParams, QStringLiteral("Paramètres"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Décisions"));
    PageControl1->addTab(pgInstall, QStringLiteral("Etablissement"));

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    // MakeOkCancelRow sets btnOk and btnCancel through the pointers, so the row must exist before
    // the two connections below.
    main->addLayout(MakeOkCancelRow(this, &btnOk, &btnCancel));

    // Enter in a text field goes on to the next field; elsewhere it is OK.
    for (QLineEdit* edit : {edVille, edSignataire, edRIT, edRIP, edRipFour, edSuffixe, edFaculte, edUniversite,
                            edAgentPayeur, edTresorerie, edActelNom, edActelCpt, edActelRip, edActelObjet})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { btnOkClick(); }));
    // Cancel rejects without reading the fields, so nothing is checked or written.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate runs last, once every field exists, so each field can be filled; it also sets the
    // m_shown baseline that the OK button compares against.
    RunGuarded([this] { FormCreate(); });
}

TfrmOptions::~TfrmOptions() = default;

int TfrmOptions::Execute(QWidget* parent)
{
    TfrmOptions dialog(parent);
    // Only an accepted dialog maps to mrOk, and btnOkClick accepts only after the settings were
    // written. Cancel, the close box and a failed write give mrCancel.
    return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

QWidget* TfrmOptions::BuildParamsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgParams"));

    QGroupBox* location = MakeTextGroup(page, QStringLiteral("Localisation"),
                                        {{&edVille, "edVille", "Ville : "}, {&edSignataire, "edSignataire", "Signataire : "}});
    QGroupBox* accountGroup = MakeTextGroup(page, QStringLiteral("Comptes "),
                                            {{&edRIT, "edRIT", "Tresor : "},
                                             {&edRIP, "edRIP", "C.C.P : "},
                                             {&edRipFour, "edRipFour", "CCP Fournis. : "}});

    QFormLayout* ceilings = nullptr;
    QGroupBox* ceilingGroup = MakeGroup(page, QStringLiteral("Seuils"), &ceilings);
    edPrestMax = MakeAmountEdit(ceilingGroup, "edPrestMax", 140);
    edFourMax = MakeAmountEdit(ceilingGroup, "edFourMax", 140);
    ceilings->addRow(QStringLiteral("Prestation : "), WithCurrency(ceilingGroup, edPrestMax));
    ceilings->addRow(QStringLiteral("Fourniture : "), WithCurrency(ceilingGroup, edFourMax));

    // This form has no group box of its own; it is added to the page's layout as a nested layout
    // below the three groups.
    auto* other = new QFormLayout;
    other->setLabelAlignment(Qt::AlignRight);
    edSuffixe = MakeEdit(page, "edSuffixe");
    other->addRow(QStringLiteral("Suffixe : "), edSuffixe);
    chkPrintFacName = new QCheckBox(QStringLiteral("Imprimer le nom de la faculté"), page);
    chkPrintFacName->setObjectName(QStringLiteral("chkPrintFacName"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(location);
    layout->addWidget(accountGroup);
    layout->addWidget(ceilingGroup);
    layout->addLayout(other);
    layout->addWidget(chkPrintFacName);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptions::BuildDecisionsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));

    // The three combos answer one question, what to do when credit is short, with one row for each
    // kind of operation. The fourth combo sits apart in its own group.
    auto* shortage = new QGroupBox(QStringLiteral("En cas d'insuffisance de crédit :"), page);
    auto* form = new QFormLayout(shortage);
    form->setLabelAlignment(Qt::AlignRight);
    cmbDec_Eng = MakePolicyCombo(shortage, "cmbDec_Eng", "Engager", "Ne pas engager");
    cmbDec_Mdt = MakePolicyCombo(shortage, "cmbDec_Mdt", "Mandater", "Ne pas mandater");
    cmbDec_Trans = MakePolicyCombo(shortage, "cmbDec_Trans", "Transférer", "Ne pas transférer");
    form->addRow(QStringLiteral("Engagement"), cmbDec_Eng);
    form->addRow(QStringLiteral("Mandat"), cmbDec_Mdt);
    form->addRow(QStringLiteral("Transfert"), cmbDec_Trans);

    auto* above = new QGroupBox(QStringLiteral("Au cas ou le montant  du mandat dépasserait celui des engagement"), page);
    auto* aboveForm = new QFormLayout(above);
    aboveForm->setLabelAlignment(Qt::AlignRight);
    cmbDec_Mdt_Eng = MakePolicyCombo(above, "cmbDec_Mdt_Eng", "Mandater", "Ne pas mandater");
    aboveForm->addRow(QStringLiteral("Que faire ?"), cmbDec_Mdt_Eng);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(shortage);
    layout->addWidget(above);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptions::BuildInstallationPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgInstall"));

    QGroupBox* institutionGroup =
        MakeTextGroup(page, QStringLiteral("Etablissement"),
                      {{&edFaculte, "edFaculte", "Faculté : "}, {&edUniversite, "edUniversite", "Université : "}});
    QGroupBox* treasuryGroup = MakeTextGroup(page, QStringLiteral("Ordre de virement"),
                                             {{&edAgentPayeur, "edAgentPayeur", "Agent payeur : "},
                                              {&edTresorerie, "edTresorerie", "Trésorerie : "}});
    QGroupBox* phoneGroup = MakeTextGroup(page, QStringLiteral("Ordre de virement CCP - ACTEL"),
                                          {{&edActelNom, "edActelNom", "Bénéficiaire : "},
                                           {&edActelCpt, "edActelCpt", "Compte à créditer : "},
                                           {&edActelRip, "edActelRip", "Compte à débiter : "},
                                           {&edActelObjet, "edActelObjet", "Objet : "}});

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(institutionGroup);
    layout->addWidget(treasuryGroup);
    layout->addWidget(phoneGroup);
    layout->addStretch();
    return page;
}

void TfrmOptions::FormCreate()
{
    // m_read is kept whole. Shown starts from it, so any setting the form does not show passes
    // through unchanged.
    m_read = ReadParamSettings(IniPath);
    edVille->setText(m_read.city);
    edSignataire->setText(m_read.signatory);
    edRIT->setText(m_read.treasuryAccount);
    edRIP->setText(m_read.postalAccount);
    edRipFour->setText(m_read.supplierPostalAccount);
    // ceilings[0] belongs to the Prestation field and ceilings[1] to the Fourniture field, the
    // same indexes Shown writes back.
    edPrestMax->SetAsCurrency(m_read.ceilings[0]);
    edFourMax->SetAsCurrency(m_read.ceilings[1]);
    // A stored value the combos do not list is shown as the ask item, via PolicyIndex.
    cmbDec_Eng->setCurrentIndex(PolicyIndex(m_read.decisionCommit));
    cmbDec_Mdt->setCurrentIndex(PolicyIndex(m_read.decisionMandate));
    cmbDec_Trans->setCurrentIndex(PolicyIndex(m_read.decisionTransfer));
    cmbDec_Mdt_Eng->setCurrentIndex(PolicyIndex(m_read.decisionMandateCommit));
    edSuffixe->setText(m_read.suffix);
    chkPrintFacName->setChecked(m_read.printFacultyName);
    edFaculte->setText(m_read.facultyName);
    edUniversite->setText(m_read.universityName);
    edAgentPayeur->setText(m_read.payingAgentTitle);
    edTresorerie->setText(m_read.treasuryOfficeName);
    edActelNom->setText(m_read.phonePayeeName);
    edActelCpt->setText(m_read.phonePayeeAccount);
    edActelRip->setText(m_read.phonePayeeDebitAccount);
    edActelObjet->setText(m_read.phonePayeeObject);
    // m_shown is the form's reading of what it displayed, not m_read, because trimming and the
    // policy clamp are already applied, so an untouched form reads back equal to it. Example: a
    // stored decision of 9 shows as ask and reads back as PolicyAsk; that differs from m_read but
    // not from m_shown.
    m_shown = Shown();
}

TParamSettings TfrmOptions::Shown() const
{
    // Starting from m_read means only the shown fields change.
    TParamSettings s = m_read;
    // A ceiling that EnteredCeiling refuses keeps the value read from the file, and the refusal
    // text is dropped here because Entered reports it. This is what lets FormCreate call Shown
    // before any check.
    for (auto [edit, index] : {std::pair{edPrestMax, 0}, std::pair{edFourMax, 1}}) {
        QString refusal;
        if (const std::optional<Currency> ceiling = EnteredCeiling(TNumEdit::StripGrouping(edit->text()), &refusal))
            s.ceilings[size_t(index)] = *ceiling;
    }
    // Only the city, faculty and university names are trimmed; the other texts are kept as typed,
    // spaces included.
    s.city = edVille->text().trimmed();
    s.signatory = edSignataire->text();
    s.treasuryAccount = edRIT->text();
    s.postalAccount = edRIP->text();
    s.supplierPostalAccount = edRipFour->text();
    // The combo index is stored directly as the policy value, matching the item order of
    // MakePolicyCombo.
    s.decisionCommit = std::uint8_t(cmbDec_Eng->currentIndex());
    s.decisionMandate = std::uint8_t(cmbDec_Mdt->currentIndex());
    s.decisionTransfer = std::uint8_t(cmbDec_Trans->currentIndex());
    s.decisionMandateCommit = std::uint8_t(cmbDec_Mdt_Eng->currentIndex());
    s.suffix = edSuffixe->text();
    s.printFacultyName = chkPrintFacName->isChecked();
    s.facultyName = edFaculte->text().trimmed();
    s.universityName = edUniversite->text().trimmed();
    s.payingAgentTitle = edAgentPayeur->text();
    s.treasuryOfficeName = edTresorerie->text();
    s.phonePayeeName = edActelNom->text();
    s.phonePayeeAccount = edActelCpt->text();
    s.phonePayeeDebitAccount = edActelRip->text();
    s.phonePayeeObject = edActelObjet->text();
    return s;
}

std::optional<TParamSettings> TfrmOptions::Entered()
{
    // The refused field's page is shown, so the focus can reach it.
    auto refuse = [this](const QString& text, QWidget* page, QWidget* field) {
        PageControl1->setCurrentWidget(page);
        ShowRefusal(TRefusal{text}, field);
        // Returning std::nullopt lets every refuse(...) return convert to the empty optional of
        // Entered.
        return std::nullopt;
    };
    // The checks stop at the first refusal, in this order: the city, then the Prestation ceiling,
    // then the Fourniture ceiling.
    if (edVille->text().trimmed().isEmpty())
        return refuse(QStringLiteral("La ville est manquante !"), pgParams, edVille);
    // Each ceiling is checked with its grouping stripped, the same text Shown parses, so a value
    // accepted here is the value Shown stores.
    for (TNumEdit* edit : {edPrestMax, edFourMax}) {
        QString refusal;
        if (!EnteredCeiling(TNumEdit::StripGrouping(edit->text()), &refusal))
            return refuse(refusal, pgParams, edit);
    }
    // Shown parses the ceilings again; both are known to be accepted at this point.
    return Shown();
}

void TfrmOptions::btnOkClick()
{
    // A refused entry returns here with the dialog still open and the refused field on screen.
    const std::optional<TParamSettings> entered = Entered();
    if (!entered)
        return;
    // A session whose user is none of the year open writes nothing, its
    // settings included.
    if (ParamSettingsTexts(*entered) != ParamSettingsTexts(m_shown) && SessionUserGone())
        DenyWriteAccess();
    try {
        // Both the baseline and the entry are passed, so the writer gets what was shown beside
        // what was entered.
        WriteChangedParamSettings(IniPath, m_shown, *entered);
    } catch (const std::exception& e) {
        // Nothing was written: the program goes on with the settings it had.
        ShowStandardError(QString::fromUtf8(e.what()));
        // The dialog closes as cancelled, so Execute returns mrCancel.
        reject();
        return;
    }
    // ApplyParamSettings runs only after a write that threw nothing, so the program's settings
    // change only when the file was written.
    accept();
    ApplyParamSettings(*entered);
}
