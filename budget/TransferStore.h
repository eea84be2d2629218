#pragma once
// TTransferStore: the SQL of credit transfers. A transfer is the VIREMENT
// rows of one ID_VIR, each a budget line that gives or receives (its
// TransferSide) an amount on the transfer's date; every row is also a movement
// of its line's credit, recorded by a commitment sheet of the transfer origin
// (DEPENSE on a giving line, ECONOMIE on a receiving one) written through the
// sheet store.
//
// Reads run on the program's connection. Save and Delete run statements only,
// inside the caller's write operation, so that a transfer, its rows and its
// sheets are stored, changed or deleted together or not at all.

#include "budget/CreditPolicy.h"
#include "budget/SheetStore.h"
#include "core/Refusal.h"
#include "money/Currency.h"
#include "data/ListingRows.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace db { class Query; }

// One row of a transfer, as shown in its grids.
struct TTransferRow {
    qint64 idFnm = -1;
    QString chap;
    QString art;
    QString par;
    QString intitule;
    Currency amount;
};

// A transfer: its date, its giving rows then its receiving rows, in grid order.
struct TTransfer {
    qint64 id = -1;             // -1: a new transfer
    QDate date;
    QList<TTransferRow> giving;
    QList<TTransferRow> receiving;
};

// What Save did: the transfer stored, or nothing written for a giving line
// short of credit.
struct TTransferSaved {
    qint64 id = -1;          // the transfer's key once stored
    qint64 shortLine = -1;   // nothing stored: the giving line found short
};

class TTransferStore {
public:
    TTransferStore();
    ~TTransferStore();
    TTransferStore(const TTransferStore&) = delete;
    TTransferStore& operator=(const TTransferStore&) = delete;

    // --- reads -------------------------------------------------------------
    // The transfers a window moves through, one row (ID_VIR, DATE_VIR) each in
    // date order, and the key of such a row.
    TListingRows ReadKeys();
    static qint64 KeyOf(const QueryRow& row);
    // The stored transfer (its rows in CHAP, ART, PAR order); nothing when gone.
    std::optional<TTransfer> Read(qint64 idVir);
    // The sheet of a row of a transfer: its line and side.
    std::optional<TSheetKey> RowSheet(qint64 idVir, qint64 idFnm, TransferSide side);
    // Whether the sheet of a row of the transfer is still the last of its line
    // (a row without a sheet counts as last).
    bool RowSheetIsLast(qint64 idVir, qint64 idFnm, TransferSide side);
    // The refusal of writing again or deleting the stored transfer when one
    // of its sheets is no longer the last of its line; nothing when each is.
    TVerdict SheetsNotLastRefusal(qint64 idVir);
    // The credit test's figures for a giving line at `date`; the rows stored for
    // transfer `idVir` (-1: none) are left out of the credit, so that a transfer
    // being changed is not counted against itself.
    TTransferCredit Credit(qint64 idVir, qint64 idFnm, const QDate& date);

    // --- writes (inside the caller's write operation) ----------------------
    // Both lock first, in key order, every line of the stored rows and of
    // the rows written (a line gone since it was chosen refuses the save with
    // TRefusalError, nothing written); then a changed or deleted transfer's
    // sheets must each be the last of its line (SheetsNotLastRefusal,
    // thrown as TRefusalError): a later sheet given to one of the lines
    // meanwhile is seen, and none can be given until the operation ends.
    //
    // Stores the transfer: a new one takes the next key of GEN_VIR; a changed
    // one loses its stored rows and sheets first. Rows are numbered 1..n over
    // the giving rows, then on over the receiving ones; each gets its sheet,
    // numbered after the line's last one ("0001" stays the primitive budget's),
    // on the key its sheet had when the row was kept.
    // Then the credit of the lines is tested on what is stored then
    // (ShortLine): the first line short of credit for what it gives, or for
    // what it receives less than it did, that `leave` does not let give stops
    // the save before anything is written (shortLine).
    // Another user's operation on one of the lines still in progress refuses
    // the save with the engine's update conflict.
    // A row a regularisation sheet copied keeps its line, side and amount
    // while the sheet holds it: otherwise a TRefusalError naming the sheet,
    // and nothing is written (see RequireHeldRowsKept).
    TTransferSaved Save(const TTransfer& transfer, const TCreditLeave& leave);
    // The transfer, its rows and their sheets; refused (TRefusalError) while
    // a regularisation sheet holds a row of it. A line it gave to that the
    // loss leaves short of credit (ShortLine), and that `leave` does not let
    // give, stops the deletion before anything is written: that line is
    // returned; -1 once deleted.
    [[nodiscard]] qint64 Delete(qint64 idVir, const TCreditLeave& leave);

private:
    // A stored sheet of the transfer: its key, line and side.
    struct TRowSheet {
        qint64 key = -1;
        qint64 idFnm = -1;
        SheetObject objet = SheetObject::Expense;
    };
    // Deletes the transfer's rows and sheets; the sheets it had, in key order.
    QList<TRowSheet> DeleteStored(qint64 idVir);
    // Refuses the change of a stored transfer into `changed` (none: its
    // deletion) when a regularisation sheet holds one of the rows it changes
    // or removes. The transfer's sheets are locked first, as a regularisation
    // copying one locks it: the two never both commit.
    void RequireHeldRowsKept(qint64 idVir, const TTransfer* changed);
    // Locks the lines of the stored transfer `idVir` (-1: none) and of
    // `changed` (none: a deletion) in key order (Save, Delete); a row of
    // `changed` on a chapter heading refuses the save
    // (TNomenclatureStore::LockChargedLine).
    void LockLines(qint64 idVir, const TTransfer* changed);
    // Throws SheetsNotLastRefusal when there is one.
    void RequireSheetsLast(qint64 idVir);
    // The first line the stored transfer `idVir` (-1: none) written again as
    // `changed`, or deleted (none), leaves short of credit at the end of its
    // year, that `leave` does not let give; -1 when none. Each giving line of
    // `changed`, in grid order, is tested for what it gives (Credit); then each
    // line the stored transfer gave to, by its rows' order, for what it
    // receives less (all of it when the line receives no more, and what it
    // gives besides when it is made to give), as allocations lowered are
    // (LoweredCreditShort: what is committed or paid on it). Read in the
    // caller's transaction: Save and Delete ask it with every line locked.
    qint64 ShortLine(qint64 idVir, const TTransfer* changed, const TCreditLeave& leave);

    TSheetStore m_sheets;
    std::unique_ptr<db::Query> m_keys, m_rowSheet, m_ownRows;
};
