#include "budget/UEngagement_Annul.h"

#include "budget/SheetRules.h"
#include "budget/SheetWindowParts.h"
#include "budget/UGet_Eng.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Routines.h"
#include "data/MenuItems.h"
#include "data/UDM.h"
#include "data/WriteGuard.h"
#include "documents/DocumentBrowsing.h"
#include "reports/commitments/URptFEDep.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

TfrmEngagement_Annul::TfrmEngagement_Annul(QWidget* parent)
    : TSheetWindow("frmEngagement_Annul", QStringLiteral("Engagements - Economie"), MenuItem::mnEng_Eco,
                   VisaOnChange::Refuse, parent)
{
    // From now on a document holds at most 20 lines.
    MaxDocLines = 20;
    BuildWindow();
}

TfrmEngagement_Annul::~TfrmEngagement_Annul() = default;

void TfrmEngagement_Annul::BuildWindow()
{
    const auto listed = [this] { return !m_keys->isEmpty(); };
    AddSheetCommands();
    // The sheet to cancel is chosen once, while the entry is open.
    mnAddDetail = AddCommand("mnAddDetail", QStringLiteral("Ajouter un détail"),
                             [this] { return Mode() != emBrowse && m_cancelledId < 0; },
                             [this] { btnModifDetClick(); });
    mnPrint = AddCommand("mnPrint", QStringLiteral("Imprimer la fiche d'engagement"), listed,
                         [this] { mnPrintClick(); });

    QFrame* toolBar = BuildSheetToolBar(QStringLiteral("Nouvel engagement"), mnPrint,
                                        QStringLiteral("Imprimer la fiche d'engagement"));

    // Entry panel: the cancellation's header, then the sheet it cancels.
    QGridLayout* grid = BuildSheetHeader(QStringLiteral("ECONOMIE"));
    QWidget* panel = pnlMain;

    grpCancelled = new QGroupBox(QStringLiteral(" Engagement annulé"), panel);
    grpCancelled->setObjectName(QStringLiteral("grpCancelled"));
    auto* box = new QGridLayout(grpCancelled);
    box->setHorizontalSpacing(6);
    lNum = MakeValueLabel(grpCancelled, "lNum");
    lDate = MakeValueLabel(grpCancelled, "lDate");
    lImput = MakeValueLabel(grpCancelled, "lImput");
    lInt = new QLabel(grpCancelled);
    lInt->setObjectName(QStringLiteral("lInt"));
    lInt->setWordWrap(true);
    QFont bold = lInt->font();
    bold.setBold(true);
    lInt->setFont(bold);
    btnModifDet = MakeToolButton(grpCancelled, "btnModifDet", QStringLiteral("Choisir ..."),
                                 QStringLiteral("Choisir la fiche d'engagement à annuler"),
                                 QStyle::SP_FileDialogNewFolder);
    btnModifDet->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BindButton(btnModifDet, mnAddDetail);
    box->addWidget(MakeCaption(grpCancelled, QStringLiteral("N° : ")), 0, 0);
    box->addWidget(lNum, 0, 1);
    box->addWidget(MakeCaption(grpCancelled, QStringLiteral("Date : ")), 0, 2);
    box->addWidget(lDate, 0, 3);
    box->addWidget(btnModifDet, 0, 5, Qt::AlignRight);
    box->addWidget(MakeCaption(grpCancelled, QStringLiteral("Imput.:")), 1, 0);
    box->addWidget(lImput, 1, 1);
    box->addWidget(MakeCaption(grpCancelled, QStringLiteral("Intitule : ")), 1, 2);
    box->addWidget(lInt, 1, 3, 1, 3);
    box->setColumnStretch(4, 1);
    grid->addWidget(grpCancelled, 2, 0, 1, 5);

    pnlObs = BuildObservationPanel(this, &mmObs);
    QWidget* footer = m_balances.Build(this);

    StackSheetWindow(this, {toolBar, pnlMain, footer, pnlObs}, nullptr, {stBar});

    QMenu* menu = BeginSheetMenu();
    menu->addAction(mnAddDetail);
    menu->addSeparator();
    menu->addActions({mnFind, mnPrint});
    EndSheetMenu(menu);

    BrowseSheets([this] { ShowCancellation(); });
    resize(760, 430);
}

// --- state ----------------------------------------------------------------------------

TShownRow TfrmEngagement_Annul::ShownRow() const
{
    return SheetShownRow(m_sheet);
}

bool TfrmEngagement_Annul::HasRows() const
{
    return m_sheet.has_value();
}

// --- showing ---------------------------------------------------------------------------

QList<TDocumentKey> TfrmEngagement_Annul::SheetKeys()
{
    return m_store.CancellationKeys();
}

void TfrmEngagement_Annul::ClearEntry()
{
    TSheetWindow::ClearEntry();
    for (QLabel* l : {lNum, lDate, lImput})
        l->clear();
}

void TfrmEngagement_Annul::ShowCancellation()
{
    DropSheet();
    m_sheet = ReadCurrentSheet(m_store);
    if (m_sheet) {
        m_idFnm = m_sheet->idFnm;
        m_amount = m_sheet->amount;
        const std::optional<TSheet> cancelled =
            m_sheet->idOrigine > 0 ? m_store.Read(m_sheet->idOrigine) : std::nullopt;
        if (cancelled)
            m_cancelledId = cancelled->id;
        ShowCancelled(cancelled);
    }
    ShowBalances(m_sheet ? m_sheet->number : QString());
    SetMode(emBrowse);
}

void TfrmEngagement_Annul::ShowCancelled(const std::optional<TSheet>& cancelled)
{
    lNum->setText(cancelled ? cancelled->number : QString());
    lDate->setText(cancelled ? DateText(cancelled->date) : QString());
    const std::optional<TBudgetLineEntry> line = m_idFnm > 0 ? m_lines.Read(m_idFnm) : std::nullopt;
    lImput->setText(line ? BudgetLineLabel(line->chap, line->art, line->par) : QString());
    lInt->setText(line ? line->intitule : QString());
}

void TfrmEngagement_Annul::ShowBalances(const QString& number)
{
    m_oldBalance = m_idFnm > 0 ? DM->Queries().CommitmentBalanceBefore(m_idFnm, number) : Currency();
    // A cancellation gives its amount back to the line.
    m_balances.Show(m_oldBalance, m_amount,
                    BudgetQueries::CommitmentBalanceAfter(m_oldBalance, SheetObject::Economy, m_amount));
}

// --- the entry ---------------------------------------------------------------------------

void TfrmEngagement_Annul::DropSheet()
{
    m_sheet.reset();
    m_cancelledId = -1;
    m_idFnm = -1;
    m_amount = Currency();
    m_oldBalance = Currency();
}

void TfrmEngagement_Annul::btnModifDetClick()
{
    RefuseChangeWithVisa();
    RequireWriteRight();
    if (Mode() == emBrowse || m_cancelledId >= 0)
        return;
    qint64 chosen = -1;
    {
        TfrmGet_Eng dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        chosen = dialog.SelectedIdEng;
    }
    const std::optional<TSheet> sheet = chosen > 0 ? m_store.Read(chosen) : std::nullopt;
    if (!sheet)
        return;
    m_cancelledId = sheet->id;
    m_amount = sheet->amount;
    m_idFnm = sheet->idFnm;
    m_header.edNoFiche->setText(
        TSheetStore::PadNumber(QString::number(DM->Queries().NextCommitmentNumber(m_idFnm))));
    mmObs->setPlainText(QStringLiteral("DESENGAGEMENT DE LA FICHE D'ENGAGEMENT No ") + sheet->number
                        + QStringLiteral(" DU  ") + DateText(sheet->date));
    ShowCancelled(sheet);
    ShowBalances(m_header.edNoFiche->text());
    UpdateCommands();
    m_header.edDateE->setFocus();
}

void TfrmEngagement_Annul::btnPostClick()
{
    RequireWriteRight();
    if (Mode() == emBrowse)
        return;
    const bool inserting = Mode() == emInsert;
    // Without the sheet it cancels, a cancellation has no number, line or amount.
    if (m_cancelledId < 0)
        Refuse(QStringLiteral("Choisissez la fiche d'engagement à annuler !"), btnModifDet);
    TSheet entry = EditedSheet(m_sheet, [this](const QString& padded) {
        return m_store.NumberTaken(m_idFnm, padded, m_sheet->id);
    });
    // The sheet's date, then its coherence with the number, then the visa
    // date, which a cancellation does not compare with its date.
    const TAsk answerYes = [](const QString&) { return true; };
    QDate date, visaDate;
    TakeDates(QString(), answerYes, &date, &visaDate);
    const QString number = m_header.edNoFiche->text().trimmed();
    if (inserting) {
        if (const std::optional<TSheet> earlier = m_store.EarlierSheetDatedAfter(m_idFnm, number, date))
            Refuse(QStringLiteral("Incohérence entre le No de la fiche et sa Date !\r\rFiche actuelle No : ") + number
                       + QStringLiteral(", Datée du : ") + DateText(date) + QStringLiteral("\r")
                       + QStringLiteral("Fiche précédente No : ") + earlier->number + QStringLiteral(",  Datée du : ")
                       + DateText(earlier->date),
                   m_header.edNoFiche);
    }
    TakeTypedHeader(entry, answerYes);
    entry.number = number;
    entry.idOrigine = m_cancelledId;
    entry.idFnm = m_idFnm;
    entry.amount = m_amount;

    qint64 id = entry.id;
    bool numberTaken = false;
    bool stored = false;
    m_creditLeave = TCreditLeave{DecisionCommit, {}};
    WriteWithinCredit([&] {
        TWaitCursor wait;
        TWriteGuard write;
        // The number as it stands now, the line locked: another sheet of the
        // line may have taken it since it was proposed or checked, and none
        // can take it until this one is stored.
        numberTaken = !m_store.NumberFree(m_idFnm, entry.number, inserting ? -1 : entry.id);
        if (numberTaken)
            return qint64(-1);
        // The sheet and the mark of the sheet it cancels are stored together:
        // a sheet cancelled meanwhile refuses, as does one whose expenses an
        // order pays (told by the store), and nothing is written.
        const TCancellationSaved saved = inserting
            ? TCancellationSaved{m_store.InsertCancellation(entry, &id)}
            : m_store.UpdateCancellation(entry, m_sheet->idOrigine, m_creditLeave);
        stored = saved.stored;
        if (stored)
            write.Commit();
        return saved.shortLine;
    });
    if (!numberTaken && !stored)
        Refuse(QStringLiteral("Cette fiche d'engagement est déjà annulée !"), nullptr);
    if (numberTaken) {
        QLineEdit* edNoFiche = m_header.edNoFiche;
        if (!inserting)
            Refuse(sheet::NumberTakenRefusal, edNoFiche);
        // A new cancellation takes the line's next number, shown with its
        // balances before it is saved.
        edNoFiche->setText(TSheetStore::PadNumber(QString::number(DM->Queries().NextCommitmentNumber(m_idFnm))));
        ShowBalances(edNoFiche->text());
        Refuse(QStringLiteral("Le N° de Fiche ") + entry.number
                   + QStringLiteral(" existe déjà pour cette imputation !\rLa fiche prend le N° ") + edNoFiche->text()
                   + QStringLiteral("."),
               m_header.edDateE);
    }
    m_keys->Put(id, entry.number);
    ShowCancellation();
}

// --- the sheet ----------------------------------------------------------------------------

void TfrmEngagement_Annul::btnDeleteClick()
{
    // Decided before the questions, so that only a deletion that can be made
    // is asked about: the deletion itself, tried as things stand and rolled
    // back (what keeps the cancellation, another user's operation in
    // progress), the credit of the line its sheet commits again met by the
    // commitment policy (its refusal, or its question asked now). The
    // deletion decides again with the rows locked.
    if (HasRows() && !HasVisaShown()) {
        RequireWriteRight();
        m_creditLeave = TCreditLeave{DecisionCommit, {}};
        DeleteWithinCredit(IdEng, false);
    }
    TSheetWindow::btnDeleteClick();
}

void TfrmEngagement_Annul::DeleteSheet(qint64 id)
{
    DeleteWithinCredit(id, true);
}

void TfrmEngagement_Annul::DeleteWithinCredit(qint64 id, bool commit)
{
    const qint64 cancelled = m_sheet->idOrigine;
    WriteWithinCredit([&] {
        qint64 shortLine = -1;
        const auto tryDelete = [&]() -> TVerdict {
            shortLine = m_store.DeleteCancellation(id, cancelled, m_creditLeave);
            return std::nullopt;
        };
        if (!commit) {
            if (const TVerdict refusal = RefusalAsItStands(tryDelete))
                throw TRefusalError(*refusal);
            return shortLine;
        }
        TWaitCursor wait;
        TWriteGuard write;
        tryDelete();
        if (shortLine < 0)
            write.Commit();
        return shortLine;
    });
}

void TfrmEngagement_Annul::AllowShortLine(qint64 idFnm)
{
    const TVerdict refusal = CommitShortVerdict(m_creditLeave, idFnm, [](const QString& question) {
        return ShowMessageBox(question, mtConfirmation, MsgButton::Yes | MsgButton::No) == mrYes;
    });
    if (refusal)
        Refuse(*refusal, nullptr);
}

void TfrmEngagement_Annul::WriteWithinCredit(const std::function<qint64()>& write)
{
    // Each try's write operation has ended (committed or rolled back) before
    // anything is shown.
    qint64 shortLine = RunOrRefuse(write);
    while (shortLine > 0) {
        AllowShortLine(shortLine);
        shortLine = RunOrRefuse(write);
    }
}

qint64 TfrmEngagement_Annul::FindSheet(const QString& chap, const QString& art, const QString& par,
                                       const QString& number)
{
    return m_store.FindCancellation(chap, art, par, number);
}

void TfrmEngagement_Annul::mnPrintClick()
{
    PreviewSheet<TfrmRptFEDep>(this, m_keys->CurrentId());
}
