/*
 * Lets the user choose one budget line and one of four regularisation kinds. The line comes only
 * from the line picker opened by btnGetImp: btnGetImpClick passes the picked line to TakeLine,
 * which fills the shown fields and IdFnm. Kind() maps the checked radio to a SheetOrigin through
 * kKinds. LineText() describes the line taken, or returns empty while none is.
 */
#include "budget/USelectReg.h"

#include "core/Guard.h"
#include "refdata/UListFNM.h"
#include "ui/FormKit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order must match the radio captions, since each radio's button id is its index here.
const SheetOrigin kKinds[] = {SheetOrigin::PaymentOrders, SheetOrigin::Transfer, SheetOrigin::AmendingBudget,
                              SheetOrigin::Cancellation};

} // namespace

TfrmSelectReg::TfrmSelectReg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectReg"));
    setWindowTitle(QStringLiteral("Régularisation"));
    auto* main = new QVBoxLayout(this);

    auto* line = new QGridLayout;
    // The line is chosen through the button only: its fields show it.
    edChap = MakeShownEdit(this, "edChap");
    edArt = MakeShownEdit(this, "edArt");
    edPar = MakeShownEdit(this, "edPar");
    for (QLineEdit* e : {edChap, edArt, edPar})
        e->setFixedWidth(60);
    btnGetImp = MakeButton(this, "btnGetImp", QStringLiteral("Sélectionner une imputation"));
    line->addWidget(MakeCaption(this, QStringLiteral("Imputation : ")), 0, 0);
    line->addLayout(MakeFieldRow({edChap, edArt, edPar, btnGetImp}), 0, 1);
    lInt = new QLabel(this);
    lInt->setObjectName(QStringLiteral("lInt"));
    lInt->setWordWrap(true);
    line->addWidget(lInt, 1, 1);
    main->addLayout(line);

    auto* box = new QGroupBox(QStringLiteral("Régulariser"), this);
    box->setObjectName(QStringLiteral("rdRegul"));
    auto* radios = new QVBoxLayout(box);
    rdRegul = new QButtonGroup(this);
    int index = 0;
    // The ids 0 to 3 come from this order and index kKinds in Kind().
    for (const char* caption : {"Mandats", "Transfert", "Modificatif", "Désengagement"}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), box);
        radios->addWidget(r);
        rdRegul->addButton(r, index++);
    }
    // One radio is checked from the start, so the checkedButton() call in TakeLine finds one.
    rdRegul->button(0)->setChecked(true);
    main->addWidget(box);
    main->addLayout(MakeOkCancelRow(this, &btnOk, &btnCancel));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGetImp, &QPushButton::clicked, this, Guarded([this] { btnGetImpClick(); }));
    // The first thing the user can do: choose the line.
    btnGetImp->setFocus();
}

SheetOrigin TfrmSelectReg::Kind() const
{
    const int index = rdRegul->checkedId();
    // An id outside 0 to 3, such as -1 with nothing checked, falls back to the first kind,
    // PaymentOrders.
    return kKinds[index >= 0 && index < 4 ? index : 0];
}

QString TfrmSelectReg::LineText() const
{
    // IdFnm above zero is what marks a line as taken.
    if (IdFnm <= 0)
        return QString();
    QString imput = edChap->text() + QStringLiteral(".") + edArt->text();
    // With chapter "20", article "01" and no paragraph, the result is "20.01 - <title>"; with
    // paragraph "3" it is "20.01.3 - <title>".
    if (!edPar->text().isEmpty())
        imput += QStringLiteral(".") + edPar->text();
    return imput + QStringLiteral(" - ") + lInt->text();
}

void TfrmSelectReg::TakeLine(qint64 idFnm, const QString& chap, const QString& art, const QString& par,
                             const QString& title)
{
    IdFnm = idFnm;
    edChap->setText(chap.trimmed());
    edArt->setText(art.trimmed());
    edPar->setText(par.trimmed());
    lInt->setText(title);
    // The focus moves to the kind, the next choice to make.
    rdRegul->checkedButton()->setFocus();
}

void TfrmSelectReg::btnGetImpClick()
{
    TfrmListFNM picker(this);
    picker.SelectMode = true;
    picker.ChargedLine = true;
    // A cancelled picker, or one with no line, leaves the line already taken unchanged.
    if (picker.exec() != QDialog::Accepted || picker.IdFnm <= 0)
        return;
    TakeLine(picker.IdFnm, picker.Chap, picker.Art, picker.Par, picker.Intitule);
}
