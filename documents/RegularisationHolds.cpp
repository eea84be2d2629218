/*
 * Lists the regularisation sheet lines that hold one document line, and words the refusal shown
 * when such a hold blocks an action. RegularisationHolds reads the DET_ENG_REG rows of an object
 * kind and detail id, left-joined to their sheet header and budget line. HeldDocumentRefusal
 * builds the message from one of the returned holds.
 */
#include "documents/RegularisationHolds.h"

#include "data/UDM.h"
#include "db/Database.h"
#include "documents/DocumentLines.h"

QList<TRegulHold> RegularisationHolds(LineObject kind, qint64 idDetail)
{
    // The left joins keep a sheet line whose header or budget line is gone. Rows are ordered by
    // budget line, then by sheet number.
    db::Query q(DM->LURDO, QStringLiteral(
        "SELECT D.ID_ENG, R.NO_ENG, R.ID_FNM, R.OBJET, D.MONTANT, F.CHAP, F.ART, F.PAR "
        "FROM DET_ENG_REG D LEFT JOIN ENT_ENG_REG R ON R.ID_ENG=D.ID_ENG "
        "LEFT JOIN FNM F ON F.ID_FNM=R.ID_FNM "
        "WHERE D.OBJET=:OBJET AND D.ID_DETAIL=:ID_DETAIL "
        "ORDER BY R.ID_FNM, R.NO_ENG, D.ID_ENG"));
    q.setParam(QStringLiteral("OBJET"), toDb(kind));
    q.setParam(QStringLiteral("ID_DETAIL"), idDetail);
    q.open();
    // The line holds the document, whatever is left of its header.
    QList<TRegulHold> holds;
    for (q.first(); !q.eof(); q.next()) {
        TRegulHold h;
        h.idEng = q.asInt(QStringLiteral("ID_ENG"));
        h.number = q.asString(QStringLiteral("NO_ENG")).trimmed();
        // -1 stands for a missing header or a header without a budget line.
        h.idFnm = q.isNull(QStringLiteral("ID_FNM")) ? -1 : q.asInt(QStringLiteral("ID_FNM"));
        // imput stays empty when no FNM row was found.
        if (!q.isNull(QStringLiteral("CHAP")))
            h.imput = BudgetLineLabel(q.asString(QStringLiteral("CHAP")).trimmed(),
                                      q.asString(QStringLiteral("ART")).trimmed(),
                                      q.asString(QStringLiteral("PAR")).trimmed());
        // The selected OBJET is the header's (R.OBJET), so a missing header gives -1.
        h.objet = q.isNull(QStringLiteral("OBJET")) ? -1 : int(q.asInt(QStringLiteral("OBJET")));
        h.amount = q.asCurrency(QStringLiteral("MONTANT"));
        holds.append(h);
    }
    return holds;
}

// Missing parts are simply left out. Example: document "La dépense", number "12" and an empty
// imput give "La dépense figure sur la fiche de régularisation N° 12 !\r" followed by the
// consequence.
QString HeldDocumentRefusal(const QString& document, const TRegulHold& hold, const QString& consequence)
{
    QString sheet = QStringLiteral("la fiche de régularisation");
    if (!hold.number.isEmpty())
        sheet += QStringLiteral(" N° ") + hold.number;
    if (!hold.imput.isEmpty())
        sheet += QStringLiteral(" de l'imputation ") + hold.imput;
    return document + QStringLiteral(" figure sur ") + sheet + QStringLiteral(" !\r") + consequence;
}
