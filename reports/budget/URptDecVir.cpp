/*
 * Prints the credit-transfer decision as one rich text. Before the print, the report's handler
 * totals the transfer's receiving rows into m_amount. The single summary band then loads the
 * template file into its rich text and replaces the placeholders with the university, that amount,
 * the fiscal year and the date that Today gives.
 */
#include "reports/budget/URptDecVir.h"

#include "core/GlobalState.h"
#include "data/Codes.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "reports/budget/DecisionTemplate.h"

#include "rtf/Rtf.h"

TfrmRptDecVir::TfrmRptDecVir()
    : TReportForm(QStringLiteral("RptDecVir"), QStringLiteral("Décision de transfert de crédits"))
{
    Param(QStringLiteral("IdVir"), IdVir);
    rpt::Report& r = report();
    r.setPage(rpt::PageSetup::Standard(rpt::Paper::A4, QPageLayout::Portrait, {8, 5, 20, 10}));
    r.onBeforePrint = [this] { m_amount = TransferredAmount(IdVir); };

    // The band prints once; its text is the page's height at least and goes
    // on over the next pages when longer.
    const rpt::PageSetup& page = r.page();
    // The text box covers the whole area inside the margins, in pixels, so the band starts one
    // page tall and stretches past it when the filled template is longer.
    const QSizeF body(rpt::MmToPx(page.width - page.margins.left - page.margins.right),
                      rpt::MmToPx(page.length - page.margins.top - page.margins.bottom));
    rpt::Band* detail = r.addBand(rpt::BandKind::Summary, QStringLiteral("bdDetail"), int(body.height()));
    rpt::RichText* text = detail->addRichText(QStringLiteral("myRichText"), {0, 0, int(body.width()), int(body.height())});
    text->setAutoStretch(true);
    text->setFlowOverPages(true);
    detail->onBeforePrint = [this](rpt::Band&, bool& print) { bdDetailBeforePrint(print); };
}

Currency TfrmRptDecVir::TransferredAmount(qint64 idVir)
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT SUM(MONTANT) AS TOT FROM VIREMENT WHERE ID_VIR=:ID_VIR  AND SENS=:SENS"));
    q.setParam(QStringLiteral("ID_VIR"), idVir);
    q.setParam(QStringLiteral("SENS"), toDb(TransferSide::Receiving));
    q.open();
    return q.isEmpty() ? Currency() : q.asCurrency(QStringLiteral("TOT"));
}

void TfrmRptDecVir::bdDetailBeforePrint(bool&)
{
    auto* text = report().find<rpt::RichText>(QStringLiteral("myRichText"));
    // When the template cannot be loaded, its error message is handed to refuse.
    if (std::optional<QString> error = rtf::LoadFile(DecisionTemplatePath(), text->document()))
        report().refuse(*error);
    FillPlaceholders(text->document(), DecisionPlaceholders(UniversityName, m_amount, FiscalYear, Today()));
}
