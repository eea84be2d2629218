/*
 * Lists and picks rows of one code table, which the caller names through the public fields before
 * exec. Nothing about the table is known at construction, so FormShow validates the table and key
 * pair, builds the TCodeTableStore and sets the model's key and reader before reading.
 * RunRecordWindow passes the same fields on to TfrmTable. DeleteCurrent takes its write right from
 * RightItemOf.
 */
#include "refdata/UListTable.h"

#include "refdata/RefDataStore.h"

#include "core/GlobalState.h"
#include "data/MenuItems.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "security/Rights.h"
#include "refdata/UTableSQL.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

bool TfrmListTable::IsCodeTable(const QString& table, const QString& keyField)
{
    return TCodeTableStore::IsCodeTable(table, keyField);
}

QString TfrmListTable::RightItemOf(const QString& table, const QString& objectName)
{
    // A menu item given by the caller always wins.
    if (!objectName.isEmpty())
        return objectName;
    // Opened by another window than the main menu: the table's own menu item.
    const std::pair<const char*, QLatin1String> items[] = {
        {"AGENCE", MenuItem::mnAgence},
        {"FWIL", MenuItem::mnWilaya},
        {"GRADE", MenuItem::mnGrades},
        {"FRET", MenuItem::mnRetenues},
    };
    // An unknown table with no object name gives an empty item.
    for (const auto& [name, item] : items)
        if (table == QLatin1String(name))
            return item;
    return objectName;
}

TfrmListTable::TfrmListTable(QWidget* parent) : TRefListForm(Options{}, parent)
{
    setObjectName(QStringLiteral("frmListTable"));
    resize(420, 460);
    grdTable = grid();
    grdTable->setObjectName(QStringLiteral("grdTable"));
    mnPrint = new QAction(QStringLiteral("Imprimer le listing"), this);
    mnPrint->setObjectName(QStringLiteral("mnPrint"));
    PopMenu->insertAction(mnClose, mnPrint);   // an entry without action

    model()->addColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"));
    model()->setRowTint(EvenRowTint(QColor(0xEA, 0xEA, 0xEA)));
    FollowRowCount(model(), stBar, 2, QStringLiteral(" Elément(s)"));
}

TfrmListTable::~TfrmListTable() = default;

void TfrmListTable::FormShow()
{
    // The caption, key and store are set here, because the caller fills the fields only after
    // construction.
    setWindowTitle(FormCaption);
    stBar->SetPanel(0, CurrentUserCode);
    // An unknown pair throws before any store is made, so m_table stays empty.
    if (!IsCodeTable(CodeTable, KeyField))
        throw std::runtime_error("Table de codes inconnue : " + CodeTable.toStdString());
    model()->setKeyFields({KeyField});
    m_table = std::make_unique<TCodeTableStore>(CodeTable, KeyField);
    model()->setReader([this] { return m_table->ReadAll(); });
    model()->reload();
    // When IdTable is not found, as with the default 0, the first row becomes current.
    if (!model()->locate({db::Value(IdTable)}))
        model()->setCurrentRow(0);
}

void TfrmListTable::RunRecordWindow()
{
    TfrmTable f(this, this);
    f.ObjectName = ObjectName;
    // An empty list opens the record window with key 0.
    f.IdTable = model()->isEmpty() ? 0 : m_table->KeyOf(model()->current());
    f.KeyField = KeyField;
    f.CodeTable = CodeTable;
    f.FormCaption = FormCaption;
    f.exec();
}

void TfrmListTable::DeleteCurrent()
{
    // The right comes from the caller's menu item or from the table's own.
    if (!CanWrite(RightItemOf(CodeTable, ObjectName), CurrentUserId))
        DenyWriteAccess();
    const qint64 key = m_table->KeyOf(model()->current());
    // A row another table refers to stays: the store refuses it, decided again
    // on the row locked when the answer is Yes.
    if (!ConfirmAndDeleteUnless(m_table->DeleteRefusal(key),
                                QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"),
                                [&] { m_table->Delete(key); }))
        return;
    // After a deletion the rows are read again and the first becomes current.
    model()->refresh();
    model()->setCurrentRow(0);
}

void TfrmListTable::SetResults(bool ok)
{
    if (ok && !model()->isEmpty()) {
        IdTable = m_table->KeyOf(model()->current());
        Libelle = TCodeTableStore::LabelOf(model()->current());
    } else {
        // On cancel or an empty list the caller gets -1 and an empty label.
        IdTable = -1;
        Libelle.clear();
    }
}
