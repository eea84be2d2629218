#pragma once
// TSheetWindow: what the windows of commitment sheets share (the user's
// commitments, their cancellations and the regularisation sheets), on the
// document windows' base (documents/DocumentWindow.h):
//
// - the controls: the header fields (number, date, visa number and date, the
//   title of the sheet's kind), the observation memo, the budget line's label
//   lInt, the balance footer, the tool bar and the popup menu PopMnEng;
// - the closing rule (closing with an entry open asks the unsaved-changes
//   question: Yes saves and stays, No drops the entry and closes, Cancel
//   stays), browsing (the navigator and the search wait for the entry's save
//   or cancel: moving to another sheet would drop what was typed), the
//   header edits' Enter key and focus
//   colour, and what the mode changes of the observation and the number;
// - the common handlers, each window saying what differs through its hooks:
//   the first show (the keys read, the sheet asked for located and shown),
//   New (the sheet dropped, the entry cleared, insert mode), Modify (a sheet
//   with a visa asked about or refused, edit mode), Cancel (the sheet shown
//   again), Delete (refused with a visa or as the sheet stands now, the two
//   questions, the deletion deciding again) and
//   Find (the search dialog, the sheet found shown);
// - the pieces of the save and of the lines' handlers: the number typed, the
//   dates, the visa and the observation read into the sheet saved, the
//   observation the lines suggest.

#include "budget/SheetRow.h"
#include "budget/SheetWindowParts.h"
#include "core/Guard.h"
#include "documents/DocumentWindow.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QDate;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QWidget;

class TSheetWindow : public TDocumentWindow {
    Q_OBJECT
public:
    ~TSheetWindow() override;

    // In: the sheet to show first (0 or less: the last one). While the window
    // runs, the sheet shown (-1 when none).
    qint64 IdEng = -1;

    // Controls every sheet window has: the header's fields and the balances
    // in their structs, then the others.
    const TSheetHeaderFields& Header() const { return m_header; }
    const TBalanceFooter& Balances() const { return m_balances; }
    QWidget* pnlObs = nullptr;
    QLabel* lInt = nullptr;
    QPlainTextEdit* mmObs = nullptr;
    QToolButton* btnModifDet = nullptr;
    QToolButton* btnModif = nullptr;
    QMenu* PopMnEng = nullptr;

    // Handlers of the common commands.
    void btnAddClick() override;
    void btnModifClick() override;
    void btnDeleteClick() override;
    void btnFindClick() override;

protected:
    // What Modify does with a sheet that has a visa: asks whether to change
    // it all the same, or refuses.
    enum class VisaOnChange { Ask, Refuse };
    TSheetWindow(const char* name, const QString& title, const QString& writeRightItem, VisaOnChange visaOnChange,
                 QWidget* parent);

    // --- hooks of each window -----------------------------------------------------
    // The keys browsed, read at the first show.
    virtual QList<TDocumentKey> SheetKeys() = 0;
    // The key of the sheet of that budget line and number, -1 when none.
    virtual qint64 FindSheet(const QString& chap, const QString& art, const QString& par, const QString& number) = 0;
    // The sheet shown, its lines and what they show forgotten: for New, and
    // before the current sheet is read.
    virtual void DropSheet() = 0;
    // The entry cleared: the header's fields, the observation and lInt; a
    // window clears its own controls too.
    virtual void ClearEntry();
    // Whether Modify opens the sheet shown (it has one); whether Delete goes
    // on (the sheet may go as it is shown).
    virtual bool Modifiable() const { return true; }
    virtual bool Deletable() const { return true; }
    // Why the sheet `id` may not go as it stands now, decided before Delete
    // asks its questions (RefusalAsItStands); nothing by default, the
    // deletion deciding alone.
    virtual TVerdict DeletionRefusal(qint64 id) { return std::nullopt; }
    // The deletion of the sheet `id`, in one transaction; it decides again
    // and refuses (the handler abandoned) when the sheet may not go.
    virtual void DeleteSheet(qint64 id) = 0;

    // --- building -------------------------------------------------------------------
    // The common commands (AddDocumentCommands) with the sheets' texts, the
    // search enabled in browse mode while the list holds a sheet.
    void AddSheetCommands(Rule modifWhen = When::BrowseOnRowWithRight, Rule deleteWhen = When::BrowseOnRowWithRight);
    // The tool bar: New (`addHint`), Modify, Save, Cancel, Delete, the
    // navigator, Find, Print (showing `print`, which may be none), Menu, and
    // Close at the right end.
    QFrame* BuildSheetToolBar(const QString& addHint, QAction* print, const QString& printHint);
    // The entry panel pnlMain with the header's fields, `kind` the title of
    // the sheet's kind; returns the panel's grid.
    QGridLayout* BuildSheetHeader(const QString& kind);
    // The menu "PopMnPrint" of `items`, dropped under the print button.
    QMenu* BuildPrintButtonMenu(const QList<QAction*>& items);
    // The popup menu PopMnEng begun (BeginPopupMenu).
    QMenu* BeginSheetMenu();
    // The submenu "Imprimer ..." of `printItems` (none without), then EndPopupMenu.
    void EndSheetMenu(QMenu* menu, const QList<QAction*>& printItems = {});
    // Browsing through the keys (BrowseDocuments), `show` showing the current
    // sheet (also at the first show and after a cancel, a search, a deletion
    // or a new observation), then Enter and the focus colour on the header's
    // edits.
    void BrowseSheets(std::function<void()> show);
    // The observation is entered while an entry is open; the number is typed
    // only when a sheet is changed (a new one takes its number from its line).
    void ModeChanged() override;
    // The sheet shown again.
    void btnCancelClick() override;
    void FormShow() override;

    // --- showing --------------------------------------------------------------------
    // The current sheet of the list read through `store` (none when the list
    // is empty), after the entry was cleared; its header and observation are
    // shown and IdEng is its key (-1 without).
    template <class Store>
    auto ReadCurrentSheet(Store& store) -> decltype(store.Read(qint64()))
    {
        IdEng = -1;
        ClearEntry();
        const qint64 id = m_keys->CurrentId();
        decltype(store.Read(id)) sheet;
        if (id >= 0)
            sheet = store.Read(id);
        if (sheet) {
            IdEng = id;
            ShowHeader(*sheet);
        }
        return sheet;
    }
    void ShowHeader(const TSheetHeader& sheet);

    // --- the save -------------------------------------------------------------------
    // Whether the visa number shown is not blank.
    bool HasVisaShown() const;
    // "Fiche visée, modification impossible !" when a visa is shown.
    void RefuseChangeWithVisa() const;
    // The sheet a save writes: a new one in insert mode; in edit mode the
    // sheet shown (none abandons the save) with the number typed, checked and
    // free on its line (`taken`, as TakeTypedNumber), stored as four digits.
    template <class Sheet>
    Sheet EditedSheet(const std::optional<Sheet>& shown, const std::function<bool(const QString& padded)>& taken)
    {
        Sheet entry;
        if (Mode() == emInsert)
            return entry;
        if (!shown)
            Abort();
        entry = *shown;
        entry.number = TakeNumber(taken);
        return entry;
    }
    QString TakeNumber(const std::function<bool(const QString& padded)>& taken);
    // The date and `visaText` as the visa date checked (sheet::CheckDates,
    // the visa date asked about through `ask`); a refusal puts the focus on
    // its field and abandons the handler.
    void TakeDates(const QString& visaText, const TAsk& ask, QDate* date, QDate* visaDate);
    // The dates typed (TakeDates), the visa number and the observation, into `entry`.
    void TakeTypedHeader(TSheetHeader& entry, const TAsk& ask);

    // --- the lines ------------------------------------------------------------------
    // `proposed`, the observation the sheet's lines suggest, taken in place of
    // `typed` when that is blank and asked about when it differs ("Voulez-vous
    // mettre à jour l'observation ?"): stored through `store` in one
    // transaction, then the sheet shown again.
    void OfferObservation(const QString& typed, const QString& proposed, const std::function<void()>& store);

    TSheetHeaderFields m_header;
    TBalanceFooter m_balances;

private:
    VisaOnChange m_visaOnChange;
    std::function<void()> m_show;
    // Recolours the entry panel when a header field loses the focus; gone
    // before the window's own destruction hides it and moves the focus.
    QPointer<TFocusColour> m_focusColour;
};
