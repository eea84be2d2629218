/*
 * Builds one fiscal year of made-up budget data for an empty year database and writes it in one
 * transaction. YearBuilder::run fills in-memory tables in a fixed order, each step reading what
 * the earlier ones left: budget lines and beneficiaries, then expenses, salary details,
 * allocations sized on what each line spends, transfers out of the spare credit, commitment
 * sheets, payment orders and regularisation sheets. Only write() touches the database, and it ends
 * by setting the key generators past the keys it used. Every draw comes from one seeded engine, so
 * a seed gives the same year only while the draws keep their number and order. CreateFilledYear
 * creates the database and runs the schema script before filling; FillYear rolls the transaction
 * back on any exception.
 */
#include "tools/FillYear.h"

#include "data/Codes.h"

#include <QDate>
#include <QStringList>

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fill {

namespace {

// ---------------------------------------------------------------------------
// Texts

const char* const Wilayas[] = {
    "Adrar", "Chlef", "Laghouat", "Oum El Bouaghi", "Batna", "Béjaïa", "Biskra", "Béchar",
    "Blida", "Bouira", "Tamanrasset", "Tébessa", "Tlemcen", "Tiaret", "Tizi Ouzou", "Alger",
    "Djelfa", "Jijel", "Sétif", "Saïda", "Skikda", "Sidi Bel Abbès", "Annaba", "Guelma",
    "Constantine", "Médéa", "Mostaganem", "M'Sila", "Mascara", "Ouargla", "Oran", "El Bayadh",
    "Illizi", "Bordj Bou Arréridj", "Boumerdès", "El Tarf", "Tindouf", "Tissemsilt", "El Oued",
    "Khenchela", "Souk Ahras", "Tipaza", "Mila", "Aïn Defla", "Naâma", "Aïn Témouchent",
    "Ghardaïa", "Relizane"};

// A bank's full name and its short name; the short name also heads the agency labels made by
// writeReferenceTables.
struct BankText { const char* name; const char* shortName; };
// Written to BANQUE in this order without a key; writeBeneficiaries draws ID_BANQUE from 1 to the
// number of entries here, which names a written bank only while BANQUE numbers these rows from 1
// in this order.
const BankText Banks[] = {
    {"BANQUE NATIONALE D'ALGÉRIE", "BNA"},
    {"BANQUE EXTÉRIEURE D'ALGÉRIE", "BEA"},
    {"CRÉDIT POPULAIRE D'ALGÉRIE", "CPA"},
    {"BANQUE DE L'AGRICULTURE ET DU DÉV. RURAL", "BADR"},
    {"BANQUE DE DÉVELOPPEMENT LOCAL", "BDL"},
    {"CAISSE NATIONALE D'ÉPARGNE", "CNEP"},
    {"ALGÉRIE POSTE - CCP", "CCP"},
    {"TRÉSOR PUBLIC", "TRESOR"}};

// Written to GRADE in this order; an employee's SERVICE_GRADE is drawn from 1 to this count,
// taking the position plus one as the grade's key.
const char* const Grades[] = {
    "Professeur", "Maître de conférences A", "Maître de conférences B", "Maître assistant A",
    "Maître assistant B", "Assistant", "Administrateur principal", "Administrateur",
    "Attaché d'administration", "Secrétaire de direction", "Ingénieur d'État",
    "Technicien supérieur", "Agent de bureau", "Ouvrier professionnel", "Chauffeur"};

// Written to FRET in this order; a salary deduction's ID_DETAIL is a number from 1 to this count,
// drawn without repeats within one expense by buildSalaryLines.
const char* const Deductions[] = {
    "IRG", "Sécurité sociale", "Mutuelle", "Retraite complémentaire", "Cotisation syndicale",
    "Prêt social", "Avance sur salaire", "Pension alimentaire"};

// Written to PJ with NUM set explicitly to the position plus one.
const char* const AttachmentLabels[] = {
    "Facture", "Bon de commande", "Procès-verbal de réception", "Mémoire", "Ordre de mission",
    "État des sommes dues", "Relevé d'identité bancaire", "Attestation de service fait"};

// Chapter titles of section 1 (codes 21-xx), taken by position: chapter 21-k gets entry k-1, and
// past the end the list starts again with " (suite)" added. classify keys the expense kinds on the
// chapter number, so chapter 21-05, here "Charges sociales", is where the social-charge missions
// go.
const char* const Section1Chapters[] = {
    "Rémunérations principales du personnel enseignant",
    "Indemnités et primes du personnel enseignant",
    "Rémunérations du personnel administratif et technique",
    "Indemnités et primes du personnel administratif",
    "Charges sociales",
    "Personnel contractuel et vacataire",
    "Heures supplémentaires d'enseignement",
    "Prestations à caractère familial",
    "Pensions et allocations",
    "Œuvres sociales",
    "Formation et perfectionnement du personnel",
    "Rémunération des personnels associés",
    "Indemnités de stage",
    "Bourses et présalaires",
    "Rappels sur rémunérations",
    "Indemnités de départ à la retraite",
    "Accidents du travail",
    "Médecine du travail",
    "Frais de recrutement",
    "Rémunération des enseignants invités",
    "Indemnités d'encadrement",
    "Primes de rendement",
    "Indemnités de documentation",
    "Indemnités de nuisance",
    "Dépenses diverses de personnel"};

// Section-2 titles (codes 22-xx), taken the same way; chapter 22-01, here "Remboursement de
// frais", is the section-2 chapter that classify gives missions only.
const char* const Section2Chapters[] = {
    "Remboursement de frais",
    "Matériel et mobilier",
    "Fournitures",
    "Documentation",
    "Charges annexes",
    "Habillement",
    "Parc automobile",
    "Travaux d'entretien",
    "Frais de fonctionnement liés à l'enseignement",
    "Activités culturelles et sportives",
    "Manifestations scientifiques",
    "Stages et sorties pédagogiques",
    "Matériel informatique et logiciels",
    "Télécommunications",
    "Énergie et eau",
    "Loyers et charges locatives",
    "Frais postaux",
    "Assurances",
    "Frais de justice et contentieux",
    "Études et recherche",
    "Impression et édition",
    "Frais de réception",
    "Hygiène et sécurité",
    "Équipements de laboratoire",
    "Dépenses diverses de fonctionnement"};

// Article titles of section-1 lines, drawn at random for each article, so two articles of one
// chapter may share a title; paragraphs then add a suffix from Paragraphs.
const char* const Section1Articles[] = {
    "Traitements de base", "Indemnité d'expérience professionnelle", "Prime de rendement",
    "Indemnité de documentation pédagogique", "Indemnité de qualification",
    "Indemnité de zone", "Allocations familiales", "Salaire unique", "Sécurité sociale",
    "Mutuelle", "Retraite", "Indemnité de responsabilité", "Indemnité de sujétion",
    "Rappels", "Indemnité de nuisance", "Indemnité de panier", "Indemnité de transport",
    "Heures complémentaires", "Prime d'encadrement", "Indemnité de fonction"};

// Article titles of section-2 lines, drawn the same way.
const char* const Section2Articles[] = {
    "Frais de mission et de déplacement", "Frais de séjour", "Mobilier de bureau",
    "Fournitures de bureau", "Produits d'entretien", "Consommables informatiques",
    "Ouvrages et revues", "Abonnements", "Électricité et gaz", "Eau", "Téléphone et internet",
    "Carburants et lubrifiants", "Pièces de rechange", "Entretien des bâtiments",
    "Réparation du matériel", "Produits chimiques", "Verrerie de laboratoire", "Impression",
    "Réception et restauration", "Tenues de travail", "Matériel pédagogique",
    "Logiciels et licences", "Frais d'inscription", "Transport du personnel"};

// Paragraph suffixes by position, wrapping after the last: paragraph p of an article takes entry p
// modulo the count.
const char* const Paragraphs[] = {
    "Personnel enseignant", "Personnel administratif", "Personnel technique",
    "Département de mathématiques", "Département de physique", "Département de chimie",
    "Département d'informatique", "Bibliothèque", "Laboratoires", "Services communs"};

// Surnames: the first word of an employee's name and the last word of a supplier's.
const char* const LastNames[] = {
    "BENALI", "BOUDIAF", "HADDAD", "MEBARKI", "SAIDI", "KHELIFI", "BELKACEM", "CHERIF",
    "AMRANI", "ZERROUKI", "BOUZID", "MANSOURI", "TOUATI", "BENSAÏD", "LAOUFI", "HAMIDI",
    "REZIG", "GHERBI", "DJEBBAR", "OULD ALI", "BOUMEDIENE", "FERHAT", "KACI", "MEZIANE",
    "BENYAHIA", "TALEB", "LAHMAR", "SLIMANI", "BOUCHAREB", "AÏT AHMED"};

// Given names, after the surname in an employee's name.
const char* const FirstNames[] = {
    "MOHAMED", "AHMED", "FATIMA", "KHADIDJA", "YACINE", "AMINA", "KARIM", "NADIA", "SAMIR",
    "LEÏLA", "RACHID", "SOUAD", "MOURAD", "NAÏMA", "FARID", "HOURIA", "DJAMEL", "MALIKA",
    "NOUREDDINE", "SAMIA", "HAKIM", "ZOHRA", "ABDELKADER", "WAHIBA", "SALIM", "LYNDA",
    "YOUCEF", "MERIEM", "TAREK", "ASMA"};

// A supplier's name is a form, an activity and a surname, each drawn at random, so two suppliers
// may share one name.
const char* const CompanyForms[] = {"SARL", "EURL", "ETS", "SPA", "SNC", "ENTREPRISE"};

const char* const Activities[] = {
    "INFORMATIQUE", "FOURNITURES", "BÂTIMENT", "PAPETERIE", "ÉQUIPEMENTS", "TRAVAUX",
    "NETTOYAGE", "RESTAURATION", "IMPRIMERIE", "LABO SERVICES", "ÉLECTRICITÉ", "TRANSPORT",
    "CLIMATISATION", "MOBILIER", "LIBRAIRIE"};

// Names of the other bodies, taken in order; bodies past the end of the list repeat the names with
// " - ANTENNE n" added.
const char* const Bodies[] = {
    "CAISSE NATIONALE DES ASSURANCES SOCIALES", "CASNOS", "CAISSE NATIONALE DES RETRAITES",
    "MUTUELLE GÉNÉRALE DE L'ÉDUCATION NATIONALE", "TRÉSORERIE DE LA WILAYA",
    "DIRECTION DES IMPÔTS DE LA WILAYA", "SONELGAZ DISTRIBUTION", "ALGÉRIE TÉLÉCOM",
    "ALGÉRIE POSTE", "ALGÉRIENNE DES EAUX", "NAFTAL", "COMMISSION DES ŒUVRES SOCIALES",
    "SOCIÉTÉ NATIONALE D'ASSURANCE", "CAAR", "CAAT", "OFFICE DES PUBLICATIONS UNIVERSITAIRES",
    "CENTRE DE RECHERCHE SUR L'INFORMATION", "AGENCE THÉMATIQUE DE RECHERCHE",
    "RECTORAT DE L'UNIVERSITÉ", "ŒUVRES UNIVERSITAIRES", "CAISSE DE RETRAITE ANTICIPÉE",
    "CAISSE NATIONALE D'ASSURANCE CHÔMAGE", "SYNDICAT DES ENSEIGNANTS",
    "SYNDICAT DU PERSONNEL ADMINISTRATIF", "ASSOCIATION SPORTIVE UNIVERSITAIRE",
    "CENTRE HOSPITALO-UNIVERSITAIRE", "INSTITUT NATIONAL DE LA FORMATION",
    "DIRECTION DE L'ÉNERGIE", "BIBLIOTHÈQUE NATIONALE", "AGENCE NATIONALE DES DÉCHETS"};

// Street names for the drawn addresses, after a house number from 1 to 120.
const char* const Streets[] = {
    "rue Larbi Ben M'hidi", "rue Didouche Mourad", "boulevard Emir Abdelkader",
    "avenue du 1er Novembre", "rue Hassiba Ben Bouali", "cité des Frères Bouadou",
    "rue Ahmed Zabana", "boulevard Mohamed Khemisti", "cité 500 logements", "zone industrielle"};

// Objects of invoices, drawn at random.
const char* const InvoiceObjects[] = {
    "Acquisition de fournitures de bureau", "Achat de consommables informatiques",
    "Acquisition de matériel informatique", "Travaux d'entretien des locaux",
    "Réparation de matériel", "Achat de produits d'entretien",
    "Abonnement à des revues scientifiques", "Acquisition d'ouvrages pour la bibliothèque",
    "Achat de produits chimiques", "Fourniture de verrerie de laboratoire",
    "Impression de documents pédagogiques", "Prestation de restauration", "Achat de carburant",
    "Entretien du parc automobile", "Fourniture de mobilier de bureau"};

// Purposes named in the object of a mission proper, after the wilaya.
const char* const MissionPurposes[] = {
    "séminaire", "jury de soutenance", "colloque", "réunion pédagogique", "stage de formation",
    "conférence régionale des universités"};

// Kinds named in the object of a refund, a mission expense without mission dates.
const char* const RefundKinds[] = {"transport", "séjour", "inscription", "restauration"};

// Indexed by month minus one in the objects of social charges and salaries.
const char* const Months[] = {
    "janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
    "octobre", "novembre", "décembre"};

// Staff groups named in the object of a salary to commit.
const char* const StaffGroups[] = {
    "personnel enseignant", "personnel administratif", "personnel technique",
    "personnel contractuel", "vacataires"};

// ID_USER of beneficiaries, expenses, sheets and orders is drawn from these; banks and budget
// lines use MANAGER, transfers and regularisations SYSDBA.
const char* const Users[] = {"MANAGER", "BUDGET", "COMPTA"};

// The number of entries of a built-in array, as an int for the Rng bounds.
template <typename T, std::size_t N>
constexpr int count(const T (&)[N]) { return int(N); }

// The lists are UTF-8 literals with accented letters, so each is read through fromUtf8.
QString text(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------------------
// Random choices (deterministic for a seed)

class Rng {
public:
    // The mt19937_64 engine gives the same sequence for a seed on every platform, but the standard
    // leaves the mapping of the distributions to the library, so one seed may give other data
    // under another standard library.
    explicit Rng(std::uint64_t seed) : m_gen(seed) {}
    // Both bounds included: between(1, 3) returns 1, 2 or 3; hi must not be below lo.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    // A real in [lo, hi).
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_gen); }
    // True with probability p: chance(0) never holds, chance(1) always does.
    bool chance(double p) { return real(0.0, 1.0) < p; }
    // One entry of the array at random, as a QString; the entries must be C strings, since they go
    // through text().
    template <typename T, std::size_t N>
    QString pick(const T (&items)[N]) { return text(items[between(0, int(N) - 1)]); }
    // An amount in cents between two whole-dinar bounds, spread evenly on a log scale.
    qint64 amount(qint64 loDinars, qint64 hiDinars) {
        // Uniform on the logarithm, so each tenfold range gets the same share: amount(1000,
        // 100000) falls under 10 000 dinars about half the time.
        const double x = std::exp(real(std::log(double(loDinars)), std::log(double(hiDinars))));
        // Rounding is not allowed below lo; it may reach hi.
        const qint64 dinars = std::max<qint64>(loDinars, std::llround(x));
        // Four amounts in ten are whole dinars, the others carry 0 to 99 cents: 1234 dinars and 56
        // cents give 123456.
        return dinars * 100 + (chance(0.4) ? 0 : between(0, 99));
    }
    // For the standard algorithms that take the engine itself (shuffle, discrete_distribution);
    // their draws come from the same sequence as the Rng calls.
    std::mt19937_64& engine() { return m_gen; }

private:
    std::mt19937_64 m_gen;
};

// Amounts are kept in cents; the raw Currency value counts ten-thousandths (the amount test reads
// 45,6 as fromRaw(456000)), so 4560 cents become 456000.
Currency money(qint64 cents) { return Currency::fromRaw(cents * 100); }
// Rounds cents to the nearest thousand dinars (100 000 cents), halves upward: 123456789 cents,
// that is 1 234 567.89 dinars, give 123500000.
qint64 roundThousand(qint64 cents) { return (cents + 50000) / 100000 * 100000; }
// Zero-padded to four digits: 7 gives "0007"; a number of five digits is returned whole, unpadded.
QString pad4(int n) { return QString::number(n).rightJustified(4, QLatin1Char('0')); }

// ---------------------------------------------------------------------------
// The year being built

struct BudgetLine {
    // The FNM key, set once every line is built; 0 until then.
    int id = 0;
    int chapter = 0;        // index into the chapter list
    // Chapter code such as "21-05", article and paragraph as two digits or empty; a chapter
    // heading has both article and paragraph empty.
    QString chap, art, par, title;
    // 1 or 2, copied from the chapter.
    int section = 1;
    // A chapter's own row: it gets no allocation, no expense and no sheet.
    bool heading = false;
    // Written as SOUMIS_CHARGE; only classify sets it, and only on section-1 lines.
    bool soumis = false;
    bool socialCharges = false;   // expenses carry the three employer contributions
    double kindWeight[4] = {0, 0, 0, 0};   // by the kind's code
    // Whether the line gets a primitive budget; a line without one gets no expense and no budget
    // sheet, though a transfer may still send credit to it.
    bool hasBp = false;
    // Cents: the primitive budget, its imprest part and the amending budget, which is negative for
    // a reduction.
    qint64 bp = 0, regie = 0, bs = 0;
    // Decision dates and the dates of the matching budget sheets; left invalid where the line has
    // no such budget.
    QDate dateBp, dateBs, dateEngBp, dateEngBs;
    // Decision numbers "nnn/BP/year" and "nnn/BS/year", drawn from one counter shared by both.
    QString noDecBp, noDecBs;
    qint64 spent = 0;       // expenses charged to the line
    qint64 slack = 0;       // credit left for transfers
};

// A chapter code, its title and its section, 1 or 2.
struct Chapter { QString chap, title; int section; };

// serviceGrade holds a grade key for an employee and a service code for suppliers and bodies.
struct Beneficiary { int id; BeneficiaryType type; int serviceGrade; QString name; };

struct Expense {
    // The expense's key, assigned in date order; for every kind but invoices it is also the
    // number.
    int id = 0;
    ExpenseKind kind = ExpenseKind::Invoice;
    QDate date;
    int line = -1;          // budget line index, -1 for a salary expense to pay
    int ben = 0;            // beneficiary index
    qint64 amount = 0;
    // number is the invoice number, or for the other kinds the key as text.
    QString number, object;
    // Set only for a mission proper; left invalid for a refund, which writeOrders tells apart by
    // it.
    QDate missionStart, missionEnd;
    std::optional<PaymentType> rembours;   // none: NULL
    // Employer contributions in cents, nonzero only on the social-charge line.
    qint64 regimeGen = 0, assChomage = 0, retraiteAnt = 0;
    bool contributions = false;
    int sheet = -1;         // the active commitment sheet holding it
    int order = -1;         // the payment order holding it
};

// expense is the expense's key, not its index; detail is a budget line's FNM key for a charge and
// a deduction kind for a deduction; noOrd is the NO_ORD number.
struct SalaryLine { int id; int expense; int detail; int noOrd; SalaryLineType type; qint64 amount; };

struct Sheet {
    int seq = 0;            // creation order, breaks ties of dates
    SheetOrigin origin = SheetOrigin::User;
    QDate date;
    // Index into m_lines, not the FNM key.
    int line = 0;
    SheetObject objet = SheetObject::Expense;
    // Cents; a user sheet's amount is recomputed from its expenses when the sheets are numbered,
    // and a cancellation copies the amount of the sheet it cancels.
    qint64 amount = 0;
    std::vector<int> expenses;   // user commitments
    int cancels = -1;       // sheet index cancelled by a cancellation
    int cancelledBy = -1;   // cancellation sheet index
    int transfer = -1;      // transfer index of a transfer row
    // Visa number and date; empty and invalid on a sheet without a visa.
    QString noVisa;
    QDate dateVisa;
    // Key in date order and the four-digit number within the sheet's budget line, both assigned by
    // buildSheets.
    int id = 0;
    QString number;
    QString obs;
};

// One row of a transfer: budget-line index, giving (true) or receiving, and cents.
struct TransferRowData { int line; bool giving; qint64 amount; };
// The giving rows and the receiving rows of one transfer add up to the same total.
struct Transfer { QDate date; std::vector<TransferRowData> rows; int id = 0; };

struct Order {
    // Creation order, which breaks ties of dates when the orders are sorted.
    int seq = 0;
    QDate date;
    std::vector<int> expenses;
    int id = 0;
    // Paid unless issued in December, where three orders in ten are left pending.
    OrderStatus statut = OrderStatus::Paid;
};

// A regularisation sheet recording payment orders issued on one budget line.
struct Regularisation {
    // Index into m_lines.
    int line = 0;
    QDate date;
    // Indices into the sorted m_orders; their expenses' amounts make up amount.
    std::vector<int> orders;
    qint64 amount = 0;
    // Key from the commitment sheets' series, placed after every commitment sheet.
    int id = 0;
    QString number;
};

// Pulls a date past 31 December back to it and returns earlier dates as they are, so sheets and
// orders drawn some days after a late expense stay in the year.
QDate clampToYear(QDate d, int year)
{
    const QDate last(year, 12, 31);
    return d > last ? last : d;
}

class YearBuilder {
public:
    // The options are copied and the engine is seeded from them; every random value of the year
    // comes from it.
    YearBuilder(db::Connection& conn, const Options& o) : m_conn(conn), m_o(o), m_rng(o.seed) {}

    // Each step reads what the earlier ones built, so the order is fixed: allocations size each
    // budget on the line's spending, which buildSalaryLines adds to; transfers move the slack the
    // allocations leave; sheets need the transfers and the expenses' keys; orders take their dates
    // from the sheets; regularisations need the orders' keys. Nothing reaches the database before
    // write().
    Counts run()
    {
        // Throws before any draw or any row.
        checkOptions();
        buildNomenclature();
        buildBeneficiaries();
        buildExpenses();
        buildSalaryLines();
        buildAllocations();
        buildTransfers();
        buildSheets();
        buildOrders();
        buildRegularisations();
        write();
        return m_counts;
    }

private:
    db::Connection& m_conn;
    Options m_o;
    Rng m_rng;
    Counts m_counts;

    std::vector<Chapter> m_chapters;
    std::vector<BudgetLine> m_lines;
    std::vector<Beneficiary> m_bens;
    // Beneficiary indices by the type's code 0 to 2, for randomBeneficiary.
    std::vector<int> m_bensByType[3];
    std::vector<Expense> m_exp;
    std::vector<SalaryLine> m_sal;
    std::vector<Transfer> m_transfers;
    std::vector<Sheet> m_sheets;
    std::vector<Order> m_orders;
    std::vector<Regularisation> m_regs;
    // The number of agencies written, the range of ID_AGENCE; set by writeReferenceTables, which
    // therefore runs before writeBeneficiaries.
    int m_agencies = 0;

    // A date in the fiscal year being built.
    QDate day(int month, int dayOfMonth) const { return QDate(m_o.year, month, dayOfMonth); }
    QDate dayOfYear(int n) const { return QDate(m_o.year, 1, 1).addDays(n); }
    QDate randomDate(QDate from, QDate to)
    {
        // Both ends included: from 1 March to 3 March gives one of three days; to must not come
        // before from.
        return from.addDays(m_rng.between(0, int(from.daysTo(to))));
    }
    QString user() { return m_rng.pick(Users); }
    // One beneficiary of the type, drawn at random.
    int randomBeneficiary(BeneficiaryType type)
    {
        // The type must have at least one beneficiary; buildBeneficiaries gives each of the three
        // types at least one.
        const std::vector<int>& bens = m_bensByType[toDb(type)];
        return bens[size_t(m_rng.between(0, int(bens.size()) - 1))];
    }

    void checkOptions() const
    {
        if (m_o.year < 1900 || m_o.year > 9999)
            throw std::runtime_error("fiscal year out of range");
        // Order numbers are their keys written by pad4; the message states that this cap keeps
        // them to four digits with room for more orders.
        if (m_o.paymentOrders > MaxPaymentOrders)
            throw std::runtime_error("payment-order numbers have four digits, some left free to add orders: at most "
                                     + std::to_string(MaxPaymentOrders) + " orders");
        // Expense and budget-line keys are written as small integers, which this bound keeps under
        // 32767.
        if (m_o.expenses > 32000 || m_o.budgetRows > 32000)
            throw std::runtime_error("expense and budget-line keys are small integers");
        // Each section needs a chapter, and each chapter a heading row plus at least one line:
        // buildNomenclature shares budgetRows minus twice the chapters among them, which must not
        // be negative.
        if (m_o.chapters < 2 || m_o.budgetRows < 2 * m_o.chapters)
            throw std::runtime_error("at least two chapters and one line per chapter");
    }

    // -----------------------------------------------------------------------
    // Budget nomenclature: chapter headings ("nn-nn", empty article and
    // paragraph), then articles, some split into paragraphs; section 1
    // (chapters 21-xx) holds the personnel lines, section 2 (22-xx) the rest.

    void buildNomenclature()
    {
        // Section 1 takes the odd chapter: 5 chapters give 3 in section 1 and 2 in section 2.
        const int perSection[2] = {(m_o.chapters + 1) / 2, m_o.chapters / 2};
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < perSection[s]; ++k) {
                const int n1 = count(Section1Chapters), n2 = count(Section2Chapters);
                QString title = s == 0 ? text(Section1Chapters[k % n1]) : text(Section2Chapters[k % n2]);
                // Titles repeat past the end of their list, marked as continued.
                if (k >= (s == 0 ? n1 : n2))
                    title += QStringLiteral(" (suite)");
                // Section code and two-digit number: the third chapter of section 2 is "22-03".
                m_chapters.push_back({QStringLiteral("%1-%2").arg(21 + s).arg(k + 1, 2, 10, QLatin1Char('0')),
                                      title, s + 1});
            }
        }
        // Lines per chapter: a random share of the rows, at least one each.
        const int chapters = int(m_chapters.size());
        // Rows left for lines once each chapter has its heading row.
        const int lineRows = m_o.budgetRows - chapters;
        std::vector<double> w(static_cast<size_t>(chapters));
        for (double& x : w) x = m_rng.real(0.4, 1.6);
        const double sum = std::accumulate(w.begin(), w.end(), 0.0);
        std::vector<int> n(static_cast<size_t>(chapters));
        int given = 0;
        for (int c = 0; c < chapters; ++c) {
            // One line per chapter plus its share of the rest by weight, rounded down. Example: 20
            // rows and 4 chapters leave 16 line rows; weights 0.5, 1, 1.5 and 1 (sum 4) share 12
            // as 1, 3, 4 and 3, giving 2, 4, 5 and 4 lines, 15 in all.
            n[size_t(c)] = 1 + int(std::floor((lineRows - chapters) * w[size_t(c)] / sum));
            given += n[size_t(c)];
        }
        // The rows lost to rounding go one each to the chapters from the first: in the example
        // chapter 0 gets a third line, 16 in all.
        for (int c = 0; given < lineRows; c = (c + 1) % chapters, ++given) ++n[size_t(c)];

        for (int c = 0; c < chapters; ++c) {
            const Chapter& ch = m_chapters[size_t(c)];
            // The heading is pushed before its lines, so it precedes them in the key order.
            BudgetLine head;
            head.chapter = c;
            head.chap = ch.chap;
            head.title = ch.title;
            head.section = ch.section;
            head.heading = true;
            m_lines.push_back(head);

            int left = n[size_t(c)];
            // Articles 01 to 99 until the chapter's lines run out.
            for (int art = 1; left > 0 && art <= 99; ++art) {
                int size = std::min(left, m_rng.chance(0.45) ? 1 : m_rng.between(2, 6));
                // Article 99 takes up to 99 of the lines left as its paragraphs.
                if (art == 99) size = std::min(left, 99);
                const QString artTitle = ch.section == 1 ? m_rng.pick(Section1Articles) : m_rng.pick(Section2Articles);
                for (int p = 0; p < size; ++p) {
                    BudgetLine l;
                    l.chapter = c;
                    l.chap = ch.chap;
                    l.art = QStringLiteral("%1").arg(art, 2, 10, QLatin1Char('0'));
                    // A lone line has no paragraph and the article's title alone; paragraphs are
                    // numbered 01, 02 and so on and add a suffix to the title.
                    l.par = size == 1 ? QString() : QStringLiteral("%1").arg(p + 1, 2, 10, QLatin1Char('0'));
                    l.title = size == 1 ? artTitle : artTitle + QStringLiteral(" - ") + text(Paragraphs[p % count(Paragraphs)]);
                    l.section = ch.section;
                    // classify also draws from the engine, so the shape of every later chapter
                    // depends on its draws.
                    classify(l);
                    m_lines.push_back(l);
                }
                left -= size;
            }
        }
        // writeNomenclature inserts m_lines in this same order; headings count, so with two lines
        // in the first chapter the second chapter's heading gets 4.
        for (size_t i = 0; i < m_lines.size(); ++i)
            m_lines[i].id = int(i) + 1;   // the key trigger numbers rows in insert order
    }

    // Which kinds of expense a line receives, and how busy it is.
    void classify(BudgetLine& l)
    {
        // Nine lines in ten are active, with a busyness e^u for u in [0, 3), from 1 to about 20,
        // so a few lines take most expenses of a kind.
        const bool active = m_rng.chance(0.9);
        const double busy = active ? std::exp(m_rng.real(0.0, 3.0)) : 0.0;
        // The chapter number: "21-05" gives 5.
        const int number = l.chap.mid(3, 2).toInt();
        if (l.section == 1) {
            // Only article 01 of chapter 21-05 bears the social charges; its expenses are missions
            // carrying contributions.
            l.socialCharges = number == 5 && l.art == QLatin1String("01");
            // Chapters 21-01 to 21-04, 21-06 and 21-07 take both salary kinds at the same weight.
            l.soumis = number <= 4 || number == 6 || number == 7;
            // One case per line: social charges first, then soumis, and otherwise salaries to
            // commit and missions shared 6 to 4.
            if (l.socialCharges) {
                l.kindWeight[toDb(ExpenseKind::Mission)] = busy;
            } else if (l.soumis) {
                l.kindWeight[toDb(ExpenseKind::SalaryToCommit)] = busy;
                l.kindWeight[toDb(ExpenseKind::SalaryToPay)] = busy;
            } else {
                l.kindWeight[toDb(ExpenseKind::SalaryToCommit)] = busy * 0.6;
                l.kindWeight[toDb(ExpenseKind::Mission)] = busy * 0.4;
            }
        } else if (number == 1) {
            // Chapter 22-01 takes only missions; the other section-2 chapters take invoices, and
            // one in five of them also missions at a third of the weight.
            l.kindWeight[toDb(ExpenseKind::Mission)] = busy;
        } else {
            l.kindWeight[toDb(ExpenseKind::Invoice)] = busy;
            if (m_rng.chance(0.2)) l.kindWeight[toDb(ExpenseKind::Mission)] = busy * 0.3;
        }
        // An inactive line keeps a primitive budget half the time, with all weights zero: a line
        // with credit it never spends.
        l.hasBp = active || m_rng.chance(0.5);
    }

    // -----------------------------------------------------------------------
    // Beneficiaries: suppliers, employees and other bodies.

    void buildBeneficiaries()
    {
        // One beneficiary in ten is a body and 37% are employees, the rest suppliers, each type at
        // least one: 200 give 20 bodies, 74 employees and 106 suppliers; 1 gives three
        // beneficiaries, one of each type.
        const int others = std::max(1, m_o.beneficiaries / 10);
        const int employees = std::max(1, m_o.beneficiaries * 37 / 100);
        const int suppliers = std::max(1, m_o.beneficiaries - others - employees);
        for (int i = 0; i < suppliers + employees + others; ++i) {
            Beneficiary b;
            b.id = i + 1;
            // Types come in blocks of keys: suppliers first, then employees, then bodies.
            if (i < suppliers) {
                b.type = BeneficiaryType::Supplier;
                // A code from 0 to 2 in the SERVICE_GRADE column.
                b.serviceGrade = m_rng.between(0, 2);
                b.name = m_rng.pick(CompanyForms) + QLatin1Char(' ') + m_rng.pick(Activities) + QLatin1Char(' ') + m_rng.pick(LastNames);
            } else if (i < suppliers + employees) {
                b.type = BeneficiaryType::Employee;
                // A grade key, from 1 to the number of grades written to GRADE.
                b.serviceGrade = m_rng.between(1, count(Grades));
                b.name = m_rng.pick(LastNames) + QLatin1Char(' ') + m_rng.pick(FirstNames);
            } else {
                b.type = BeneficiaryType::Other;
                b.serviceGrade = toDb(ServiceKind::Other);
                const int k = i - suppliers - employees;
                // Bodies are named in list order, so the body after the last entry repeats the
                // first as "... - ANTENNE 2", and the next round takes " - ANTENNE 3".
                b.name = text(Bodies[k % count(Bodies)]);
                if (k >= count(Bodies))
                    b.name += QStringLiteral(" - ANTENNE %1").arg(k / count(Bodies) + 1);
            }
            // The index is taken before the push, so it is the beneficiary's position in m_bens.
            m_bensByType[toDb(b.type)].push_back(int(m_bens.size()));
            m_bens.push_back(b);
        }
    }

    // -----------------------------------------------------------------------
    // Expenses of the four kinds, numbered in date order.

    int pickLine(ExpenseKind kind)
    {
        std::vector<double> w(m_lines.size());
        for (size_t i = 0; i < m_lines.size(); ++i)
            w[i] = m_lines[i].hasBp ? m_lines[i].kindWeight[toDb(kind)] : 0.0;
        std::discrete_distribution<int> d(w.begin(), w.end());
        return d(m_rng.engine());
    }

    void buildExpenses()
    {
        // Salary expenses to pay are few: their detail lines are ordered by a
        // small-integer number that grows by 10 across the whole table.
        const int salaryToPay = std::min(std::max(1, m_o.expenses / 60), 500);
        const int salaryToCommit = m_o.expenses * 15 / 100;
        const int missions = m_o.expenses / 3;
        // Invoices take what is left: 6000 expenses give 100 salaries to pay, 900 to commit, 2000
        // missions and 3000 invoices.
        const int invoices = m_o.expenses - salaryToPay - salaryToCommit - missions;
        // In the order of the kinds' codes: entry k becomes the kind fromDb(k), and kindWeight is
        // indexed the same way.
        const int counts[4] = {invoices, missions, salaryToPay, salaryToCommit};

        std::discrete_distribution<int> lineOf[4];
        for (int k = 0; k < 4; ++k) {
            std::vector<double> w(m_lines.size());
            for (size_t i = 0; i < m_lines.size(); ++i)
                w[i] = m_lines[i].hasBp && !m_lines[i].heading ? m_lines[i].kindWeight[k] : 0.0;
            // A distribution needs a positive weight, so a nomenclature without a line for some
            // kind is refused here; salaries to pay are checked too, since buildSalaryLines puts
            // their charges on such lines.
            if (std::accumulate(w.begin(), w.end(), 0.0) <= 0.0)
                throw std::runtime_error("the nomenclature has no line for an expense kind");
            lineOf[k] = std::discrete_distribution<int>(w.begin(), w.end());
        }

        // Expenses fall between 15 January and 20 December, leaving days for the sheets and orders
        // that follow them.
        const QDate first = day(1, 15), last = day(12, 20);
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < counts[k]; ++i) {
                Expense e;
                e.kind = fromDb<ExpenseKind>(k);
                e.date = randomDate(first, last);
                const int month = e.date.month() - 1;
                switch (e.kind) {
                case ExpenseKind::Invoice: {
                    e.line = lineOf[k](m_rng.engine());
                    e.ben = randomBeneficiary(BeneficiaryType::Supplier);
                    e.amount = m_rng.amount(5000, 2000000);
                    // Three digits, a slash and the year; two invoices may share a number.
                    e.number = QStringLiteral("%1/%2").arg(m_rng.between(1, 999), 3, 10, QLatin1Char('0')).arg(m_o.year);
                    e.object = m_rng.pick(InvoiceObjects);
                    e.rembours = PaymentType::Reimbursement;
                    break;
                }
                case ExpenseKind::Mission: {
                    e.line = lineOf[k](m_rng.engine());
                    e.ben = randomBeneficiary(BeneficiaryType::Employee);
                    e.rembours = fromDb<PaymentType>(m_rng.between(0, 1));
                    if (m_lines[size_t(e.line)].socialCharges) {
                        const qint64 base = m_rng.amount(100000, 5000000);
                        e.contributions = true;
                        // Contributions of 23.75%, 1% and 0.25% of the base, each rounded to the
                        // nearest cent: a base of 1 000 000 cents gives 237 500, 10 000 and 2 500,
                        // an amount of 250 000.
                        e.regimeGen = (base * 2375 + 5000) / 10000;
                        e.assChomage = (base * 100 + 5000) / 10000;
                        e.retraiteAnt = (base * 25 + 5000) / 10000;
                        e.amount = e.regimeGen + e.assChomage + e.retraiteAnt;
                        e.object = QStringLiteral("Charges sociales du mois de %1 %2").arg(text(Months[month])).arg(m_o.year);
                    } else if (m_rng.chance(0.6)) {
                        e.amount = m_rng.amount(2000, 150000);
                        // The mission ends 0 to 10 days before the expense and starts 0 to 5 days
                        // before its end.
                        e.missionEnd = e.date.addDays(-m_rng.between(0, 10));
                        e.missionStart = e.missionEnd.addDays(-m_rng.between(0, 5));
                        e.object = QStringLiteral("Mission à %1 - %2").arg(m_rng.pick(Wilayas), m_rng.pick(MissionPurposes));
                    } else {
                        // A refund gets no mission dates.
                        e.amount = m_rng.amount(1000, 80000);
                        e.object = QStringLiteral("Remboursement de frais de %1").arg(m_rng.pick(RefundKinds));
                    }
                    break;
                }
                case ExpenseKind::SalaryToPay: {
                    // Paid to a body and charged to no line; its amount stays 0 until
                    // buildSalaryLines adds up its charges.
                    e.ben = randomBeneficiary(BeneficiaryType::Other);
                    e.rembours = PaymentType::Payment;
                    // Cut to 150 characters, the body's name being of any length.
                    e.object = QStringLiteral("Salaires de %1 %2 - versement %3")
                                   .arg(text(Months[month])).arg(m_o.year).arg(m_bens[size_t(e.ben)].name).left(150);
                    break;
                }
                case ExpenseKind::SalaryToCommit: {
                    e.line = lineOf[k](m_rng.engine());
                    e.ben = randomBeneficiary(BeneficiaryType::Other);
                    e.amount = m_rng.amount(200000, 5000000);
                    e.object = QStringLiteral("Salaires du mois de %1 %2 - %3")
                                   .arg(text(Months[month])).arg(m_o.year).arg(m_rng.pick(StaffGroups));
                    break;
                }
                }
                m_exp.push_back(e);
            }
        }
        // Shuffled first so that the expenses of one day come in random order instead of grouped
        // by kind; the stable sort keeps that order within a day.
        std::shuffle(m_exp.begin(), m_exp.end(), m_rng.engine());
        std::stable_sort(m_exp.begin(), m_exp.end(), [](const Expense& a, const Expense& b) { return a.date < b.date; });
        for (size_t i = 0; i < m_exp.size(); ++i) {
            Expense& e = m_exp[i];
            // Keys follow dates: a higher key never has an earlier date.
            e.id = int(i) + 1;
            if (e.kind != ExpenseKind::Invoice)
                e.number = QString::number(e.id);   // the key as text
            // The spending of salaries to pay is added instead by buildSalaryLines, charge by
            // charge.
            if (e.line >= 0)
                m_lines[size_t(e.line)].spent += e.amount;
        }
    }

    // Salary expenses to pay: charges on section-1 lines and deductions; the
    // expense's amount is the total of its charges.
    void buildSalaryLines()
    {
        // The lines that can bear salary charges: a salary-to-pay weight, a primitive budget and
        // no heading.
        std::vector<int> lines;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].kindWeight[toDb(ExpenseKind::SalaryToPay)] > 0 && m_lines[i].hasBp && !m_lines[i].heading)
                lines.push_back(int(i));
        // Separate NO_ORD counters for charges and deductions, each from 10 in steps of 10 across
        // every expense.
        int nextOrd[2] = {10, 10};
        for (Expense& e : m_exp) {
            if (e.kind != ExpenseKind::SalaryToPay)
                continue;
            // A reshuffle for each expense gives its charges distinct lines, the first ones after
            // shuffling.
            std::shuffle(lines.begin(), lines.end(), m_rng.engine());
            // Three to six charges, fewer when fewer lines qualify.
            const int charges = std::min(int(lines.size()), m_rng.between(3, 6));
            qint64 gross = 0;
            for (int c = 0; c < charges; ++c) {
                const qint64 a = m_rng.amount(100000, 3000000);
                // Detail keys run in creation order; ID_DEPENSE is the key buildExpenses gave the
                // expense, ID_DETAIL the line's FNM key.
                m_sal.push_back({int(m_sal.size()) + 1, e.id, m_lines[size_t(lines[size_t(c)])].id, nextOrd[0],
                                 SalaryLineType::Imputation, a});
                nextOrd[0] += 10;
                // Charges count as the line's spending, on which buildAllocations sizes its
                // budget.
                m_lines[size_t(lines[size_t(c)])].spent += a;
                gross += a;
            }
            std::vector<int> kinds(size_t(count(Deductions)));
            // Deduction kinds from 1 to the count of Deductions, shuffled so the deductions of one
            // expense are distinct kinds; the first two to five are used.
            std::iota(kinds.begin(), kinds.end(), 1);
            std::shuffle(kinds.begin(), kinds.end(), m_rng.engine());
            const int deductions = m_rng.between(2, 5);
            for (int d = 0; d < deductions; ++d) {
                // 0.5% to 9% of the gross: a draw of 45 on a gross of 1 000 000 cents gives 45
                // 000.
                const qint64 a = gross * m_rng.between(5, 90) / 1000;
                m_sal.push_back({int(m_sal.size()) + 1, e.id, kinds[size_t(d)], nextOrd[1], SalaryLineType::Deduction, a});
                nextOrd[1] += 10;
            }
            // The expense is its gross; deductions do not lower it.
            e.amount = gross;
            // Checked after each expense, so the build stops as soon as a counter leaves the
            // small-integer range.
            if (std::max(nextOrd[0], nextOrd[1]) > 32767)
                throw std::runtime_error("too many salary detail lines for their order numbers");
        }
    }

    // -----------------------------------------------------------------------
    // Allocations: a primitive budget comfortably above what the line spends,
    // sometimes an imprest part and an amending budget.

    void buildAllocations()
    {
        int decision = 0;
        for (BudgetLine& l : m_lines) {
            if (l.heading || !l.hasBp)
                continue;
            // Spending times 1.1 to 1.5, rounded, plus 50 000 to 500 000 dinars: spending of 2 000
            // 000 cents at 1.3 gives 2 600 000, plus 120 × 100 000, a budget of 14 600 000 cents.
            l.bp = roundThousand(qint64(double(l.spent) * m_rng.real(1.1, 1.5))) + qint64(m_rng.between(50, 500)) * 100000;
            // Three lines in twenty set aside 2% to 8% of the budget as imprest.
            if (m_rng.chance(0.15))
                l.regie = roundThousand(qint64(double(l.bp) * m_rng.real(0.02, 0.08)));
            // Decided from 2 to 10 January, its sheet dated 0 to 3 days later.
            l.dateBp = day(1, m_rng.between(2, 10));
            l.dateEngBp = l.dateBp.addDays(m_rng.between(0, 3));
            // One decision counter for BP and BS, so numbers run on across both kinds in line
            // order.
            l.noDecBp = QStringLiteral("%1/BP/%2").arg(++decision, 3, 10, QLatin1Char('0')).arg(m_o.year);
            // Credit neither spent nor in imprest; transfers give only from it.
            l.slack = l.bp - l.regie - l.spent;
            if (m_rng.chance(0.3)) {
                // A reduction takes 5% to 20% of the slack and is kept only from 1000 dinars (100
                // 000 cents) up; otherwise, and in seven cases in ten, the line gets an increase
                // of 5% to 30% of its budget.
                const qint64 cut = roundThousand(qint64(double(l.slack) * m_rng.real(0.05, 0.2)));
                if (m_rng.chance(0.3) && cut >= 100000)
                    l.bs = -cut;
                else
                    l.bs = roundThousand(qint64(double(l.bp) * m_rng.real(0.05, 0.3)));
                // Amending decisions fall from 1 June to 30 September.
                l.dateBs = randomDate(day(6, 1), day(9, 30));
                l.dateEngBs = l.dateBs.addDays(m_rng.between(0, 3));
                l.noDecBs = QStringLiteral("%1/BS/%2").arg(++decision, 3, 10, QLatin1Char('0')).arg(m_o.year);
                l.slack += l.bs;
            }
        }
    }

    // Transfers: one or two giving lines with credit to spare, one to three
    // receiving lines; both sides add up to the same total.
    void buildTransfers()
    {
        // Any line but a heading can take part; a receiving line needs no primitive budget.
        std::vector<int> articles;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (!m_lines[i].heading)
                articles.push_back(int(i));
        for (int t = 0; t < m_o.transfers; ++t) {
            Transfer tr;
            // Transfers fall between 1 February and 30 November.
            tr.date = randomDate(day(2, 1), day(11, 30));
            std::vector<int> used;
            qint64 total = 0;
            const int giving = m_rng.chance(0.8) ? 1 : 2;
            // Up to 200 draws for giving lines: a line with a budget, at least 100 000 dinars of
            // slack and not already in the transfer.
            for (int g = 0, tries = 0; g < giving && tries < 200; ++tries) {
                const int li = articles[size_t(m_rng.between(0, int(articles.size()) - 1))];
                BudgetLine& l = m_lines[size_t(li)];
                if (!l.hasBp || l.slack < 10000000 || std::find(used.begin(), used.end(), li) != used.end())
                    continue;
                // A giving line gives 5% to 25% of its slack, never more than it has.
                const qint64 a = roundThousand(qint64(double(l.slack) * m_rng.real(0.05, 0.25)));
                l.slack -= a;
                total += a;
                used.push_back(li);
                tr.rows.push_back({li, true, a});
                ++g;
            }
            // No giving line found: the transfer is dropped, so fewer transfers than asked may be
            // built.
            if (tr.rows.empty())
                continue;
            int receiving = m_rng.between(1, 3);
            // Each receiving row takes at least 1000 dinars, so a small total goes to a single
            // line.
            if (total < qint64(receiving) * 100000) receiving = 1;
            qint64 left = total;
            // Up to 200 draws for receiving lines not yet in the transfer, so no line both gives
            // and receives.
            for (int r = 0, tries = 0; r < receiving && tries < 200; ++tries) {
                const int li = articles[size_t(m_rng.between(0, int(articles.size()) - 1))];
                if (std::find(used.begin(), used.end(), li) != used.end())
                    continue;
                const bool lastRow = r == receiving - 1;
                // A row other than the last takes its even share of what is left times 0.5 to 1.5,
                // at least 1000 dinars; the last takes the rest. Example: 60 000 000 cents for
                // three lines, factor 1.2 gives 24 000 000, then 36 000 000 / 2 × 0.7 gives 12 600
                // 000, and the last row 23 400 000.
                const qint64 a = lastRow ? left : std::max<qint64>(100000, roundThousand(left / (receiving - r) * m_rng.between(5, 15) / 10));
                // A share that would take all that is left makes this row the last, so the next
                // pass gives it the exact rest.
                if (!lastRow && a >= left) { receiving = r + 1; continue; }
                left -= a;
                used.push_back(li);
                m_lines[size_t(li)].slack += a;
                tr.rows.push_back({li, false, a});
                ++r;
            }
            if (left != 0) {   // no receiving line found: give the credit back
                // Giving rows get their amount back and receiving rows lose what they got,
                // restoring each slack the transfer touched.
                for (const TransferRowData& row : tr.rows)
                    m_lines[size_t(row.line)].slack += row.giving ? row.amount : -row.amount;
                continue;
            }
            m_transfers.push_back(tr);
        }
        // Keys follow dates; the stable sort keeps transfers of one day in their draw order.
        std::stable_sort(m_transfers.begin(), m_transfers.end(), [](const Transfer& a, const Transfer& b) { return a.date < b.date; });
        for (size_t i = 0; i < m_transfers.size(); ++i)
            m_transfers[i].id = int(i) + 1;
    }

    // -----------------------------------------------------------------------
    // Commitment sheets of every origin, numbered per budget line in date order.

    int addSheet(Sheet s)
    {
        // seq records creation order for ties of dates; the returned index stays valid, but a
        // reference into m_sheets may not survive a later addSheet.
        s.seq = int(m_sheets.size());
        m_sheets.push_back(std::move(s));
        return int(m_sheets.size()) - 1;
    }

    QDate sheetDate(const std::vector<int>& expenses)
    {
        QDate d;
        for (int e : expenses)
            d = std::max(d, m_exp[size_t(e)].date);
        // The latest of the expenses' dates plus 0 to 10 days, kept in the year.
        return clampToYear(d.addDays(m_rng.between(0, 10)), m_o.year);
    }

    void buildSheets()
    {
        // Budget sheets first, then transfer rows, then user sheets: seq keeps this creation
        // order, so on one day a budget sheet is numbered before a user sheet.
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const BudgetLine& l = m_lines[i];
            if (l.hasBp && !l.heading) {
                Sheet s;
                s.origin = SheetOrigin::PrimitiveBudget;
                s.date = l.dateEngBp;
                s.line = int(i);
                // Credit added to the line is Economy and credit taken Expense: the BP, a BS
                // increase, a received transfer row and a cancellation are Economy, a BS reduction
                // and a giving row Expense, and user sheets keep the default Expense.
                s.objet = SheetObject::Economy;
                s.amount = l.bp;
                // The visa date is the decision date, which may come before the sheet's own date.
                s.dateVisa = l.dateBp;
                addSheet(s);
            }
            if (l.bs != 0) {
                Sheet s;
                s.origin = SheetOrigin::AmendingBudget;
                s.date = l.dateEngBs;
                s.line = int(i);
                s.objet = l.bs > 0 ? SheetObject::Economy : SheetObject::Expense;
                // Negative for a reduction.
                s.amount = l.bs;
                s.dateVisa = l.dateBs;
                addSheet(s);
            }
        }
        for (size_t t = 0; t < m_transfers.size(); ++t) {
            for (const TransferRowData& row : m_transfers[t].rows) {
                Sheet s;
                s.origin = SheetOrigin::Transfer;
                s.date = m_transfers[t].date;
                s.line = row.line;
                s.objet = row.giving ? SheetObject::Expense : SheetObject::Economy;
                s.amount = row.amount;
                s.transfer = int(t);
                addSheet(s);
            }
        }

        // User commitments: the expenses of one line and one kind, in date
        // order, most alone on their sheet, some by two to four.
        std::map<std::pair<int, int>, std::vector<int>> groups;
        // Of the expenses, 93% are committed, salaries to pay never; they are grouped by line
        // index and kind code, each list in date order as m_exp is.
        for (size_t i = 0; i < m_exp.size(); ++i) {
            const Expense& e = m_exp[i];
            if (e.kind != ExpenseKind::SalaryToPay && m_rng.chance(0.93))
                groups[{e.line, toDb(e.kind)}].push_back(int(i));
        }
        // Groups go in line then kind order; this order and the chunk draws fix seq.
        for (auto& [key, list] : groups) {
            for (size_t i = 0; i < list.size();) {
                // Most sheets hold one expense, the others two to four, or what is left of the
                // list.
                const size_t n = std::min(list.size() - i, size_t(m_rng.chance(0.93) ? 1 : m_rng.between(2, 4)));
                Sheet s;
                s.origin = SheetOrigin::User;
                s.line = key.first;
                s.expenses.assign(list.begin() + long(i), list.begin() + long(i + n));
                s.date = sheetDate(s.expenses);
                const int index = addSheet(s);
                // Each expense records its sheet index, which buildOrders and the cancellations
                // below read.
                for (int e : m_sheets[size_t(index)].expenses)
                    m_exp[size_t(e)].sheet = index;
                i += n;
            }
        }

        // Cancellations; half of the freed expenses are committed again later.
        const int userSheets = int(m_sheets.size());
        // The count taken before the loop keeps the sheets it adds, cancellations and
        // re-commitments, from being candidates themselves.
        for (int i = 0; i < userSheets; ++i) {
            // Budget and transfer sheets are skipped; 8% of user sheets are cancelled.
            if (m_sheets[size_t(i)].origin != SheetOrigin::User || !m_rng.chance(0.08))
                continue;
            // Read by index, since each addSheet below may move the sheets.
            const QDate date = m_sheets[size_t(i)].date;
            // A sheet after 30 November is never cancelled, leaving its cancellation room in the
            // year.
            if (date > day(11, 30))
                continue;
            Sheet c;
            c.origin = SheetOrigin::Cancellation;
            c.line = m_sheets[size_t(i)].line;
            c.objet = SheetObject::Economy;
            // Three to 30 days after the cancelled sheet, kept in the year.
            c.date = clampToYear(date.addDays(m_rng.between(3, 30)), m_o.year);
            c.cancels = i;
            const int ci = addSheet(c);
            m_sheets[size_t(i)].cancelledBy = ci;
            // Copied, since the re-commitment's addSheet may move the sheet it is read from.
            const std::vector<int> freed = m_sheets[size_t(i)].expenses;
            for (int e : freed)
                m_exp[size_t(e)].sheet = -1;
            // Half of the cancellations dated up to 20 December are followed by a new sheet
            // holding the same expenses.
            if (m_sheets[size_t(ci)].date <= day(12, 20) && m_rng.chance(0.5)) {
                Sheet again;
                again.origin = SheetOrigin::User;
                again.line = c.line;
                again.expenses = freed;
                // One to ten days after the cancellation, at most 30 December, so no clamp is
                // needed.
                again.date = m_sheets[size_t(ci)].date.addDays(m_rng.between(1, 10));
                const int ai = addSheet(again);
                for (int e : freed)
                    m_exp[size_t(e)].sheet = ai;
            }
        }

        // Keys in creation (date) order, numbers per line in the same order.
        std::vector<int> order(m_sheets.size());
        std::iota(order.begin(), order.end(), 0);
        // By date, then creation order.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            const Sheet& x = m_sheets[size_t(a)];
            const Sheet& y = m_sheets[size_t(b)];
            return x.date != y.date ? x.date < y.date : x.seq < y.seq;
        });
        // Sheet keys are small integers.
        if (order.size() > 32767)
            throw std::runtime_error("too many commitment sheets for their small-integer keys");
        std::vector<int> lastNumber(m_lines.size(), 0);
        int visa = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            Sheet& s = m_sheets[size_t(order[k])];
            s.id = int(k) + 1;
            // Per-line numbers from 0001 in key order: a line's third sheet by date is "0003".
            s.number = pad4(++lastNumber[size_t(s.line)]);
            if (s.origin == SheetOrigin::User || s.origin == SheetOrigin::Cancellation) {
                // Visas go to 85% of user sheets and 60% of cancellations, numbered "n/year" in
                // key order and dated 1 to 7 days after the sheet within the year; budget and
                // transfer sheets keep their decision date as visa date, or none.
                if (m_rng.chance(s.origin == SheetOrigin::User ? 0.85 : 0.6)) {
                    s.noVisa = QStringLiteral("%1/%2").arg(++visa).arg(m_o.year);
                    s.dateVisa = clampToYear(s.date.addDays(m_rng.between(1, 7)), m_o.year);
                }
            }
            if (s.origin == SheetOrigin::User) {
                // A user sheet holds the total of its expenses.
                s.amount = 0;
                for (int e : s.expenses) s.amount += m_exp[size_t(e)].amount;
            }
        }
        // A separate pass after every user sheet has its total, so a cancellation copies the final
        // amount whatever the order of the keys.
        for (Sheet& s : m_sheets) {
            if (s.origin == SheetOrigin::Cancellation)
                s.amount = m_sheets[size_t(s.cancels)].amount;
        }
        // Last, because a cancellation's text quotes the number and date of the sheet it cancels,
        // set by the numbering pass.
        for (Sheet& s : m_sheets)
            s.obs = observation(s);
    }

    // The user commitment's lines in beneficiary-name order (their NOLINE order).
    std::vector<int> linesByName(const std::vector<int>& expenses) const
    {
        // Stable: expenses under one beneficiary name keep their given date order.
        std::vector<int> v = expenses;
        std::stable_sort(v.begin(), v.end(), [this](int a, int b) {
            return m_bens[size_t(m_exp[size_t(a)].ben)].name < m_bens[size_t(m_exp[size_t(b)].ben)].name;
        });
        return v;
    }

    QString serviceObservation(const QString& column, const BudgetLine& l) const
    {
        // The texts depend on the chapter alone, so each line of a chapter gets the same
        // observation.
        return obsText(column, m_chapters[size_t(l.chapter)]);
    }

    QString obsText(const QString& column, const Chapter& ch) const
    {
        const QString y = QString::number(m_o.year);
        // The same texts fill OBS_SERVICE for each chapter, so a sheet's observation matches its
        // chapter's row there; a column name not tested here gets the receiving transfer text.
        if (column == QLatin1String("OBS_BP")) return QStringLiteral("Mise en place du budget primitif de l'exercice %1 - chapitre %2").arg(y, ch.chap);
        if (column == QLatin1String("OBS_BS")) return QStringLiteral("Crédits supplémentaires alloués au titre du budget modificatif %1").arg(y);
        if (column == QLatin1String("OBS_BS_N")) return QStringLiteral("Réduction de crédits au titre du budget modificatif %1").arg(y);
        if (column == QLatin1String("OBS_VIR_D")) return QStringLiteral("Transfert de crédits : diminution du chapitre %1").arg(ch.chap);
        return QStringLiteral("Transfert de crédits : augmentation du chapitre %1").arg(ch.chap);
    }

    QString observation(const Sheet& s) const
    {
        const BudgetLine& l = m_lines[size_t(s.line)];
        switch (s.origin) {
        case SheetOrigin::PrimitiveBudget: return serviceObservation(QStringLiteral("OBS_BP"), l);
        case SheetOrigin::AmendingBudget:
            // A reduction takes the OBS_BS_N text.
            return serviceObservation(s.amount > 0 ? QStringLiteral("OBS_BS") : QStringLiteral("OBS_BS_N"), l);
        case SheetOrigin::Transfer:
            // A giving row, with the Expense object, takes the decrease text, a receiving row the
            // increase.
            return serviceObservation(
                s.objet == SheetObject::Expense ? QStringLiteral("OBS_VIR_D") : QStringLiteral("OBS_VIR_E"), l);
        case SheetOrigin::Cancellation: {
            const Sheet& c = m_sheets[size_t(s.cancels)];
            // Two spaces come after "DU" before the cancelled sheet's date.
            return QStringLiteral("DESENGAGEMENT DE LA FICHE D'ENGAGEMENT No ") + c.number + QStringLiteral(" DU  ")
                   + c.date.toString(QStringLiteral("dd/MM/yyyy"));
        }
        // User sheets go on to the texts below.
        default: break;
        }
        // The expense first by beneficiary name leads the text; the expenses of a user sheet share
        // one line and one kind, so the first one's kind picks the form.
        const std::vector<int> lines = linesByName(s.expenses);
        const Expense& first = m_exp[size_t(lines.front())];
        bool oneBen = true;
        for (int e : lines) oneBen = oneBen && m_exp[size_t(e)].ben == first.ben;
        const QString name = m_bens[size_t(first.ben)].name;
        // A mission sheet names the line's title in capitals, and the employee when there is only
        // one.
        if (first.kind == ExpenseKind::Mission) {
            const QString t = QStringLiteral("ENGAGEMENT ") + m_lines[size_t(first.line)].title.toUpper();
            return oneBen ? t + QStringLiteral(" DE : ") + name : t;
        }
        // A salary sheet repeats the object of its first salary.
        if (first.kind == ExpenseKind::SalaryToCommit)
            return first.object;
        // Invoices: a lone one gives its number, date and supplier; several from one supplier name
        // it; several suppliers name none.
        if (lines.size() == 1)
            return QStringLiteral("ENGAGEMENT DE LA FACTURE NO ") + first.number + QStringLiteral("  DU  ")
                   + first.date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" DU FOURNISSEUR ") + name;
        if (oneBen)
            return QStringLiteral("ENGAGEMENT DE DIVERSES FACTURES  DU FOURNISSEUR ") + name;
        return QStringLiteral("ENGAGEMENT DE DIVERSES FACTURES  DE DIVERS FOURNISSEURS");
    }

    // -----------------------------------------------------------------------
    // Payment orders: most committed invoices and missions, grouped by line
    // and kind, and every salary expense to pay alone on its order.

    void buildOrders()
    {
        std::vector<std::vector<int>> chunks;
        std::vector<std::vector<int>> salary;
        std::map<std::pair<int, int>, std::vector<int>> groups;
        // Each salary to pay makes an order of its own; 80% of the invoices and missions on an
        // active sheet are grouped by line index and kind code in date order; salaries to commit
        // never get an order.
        for (size_t i = 0; i < m_exp.size(); ++i) {
            const Expense& e = m_exp[i];
            if (e.kind == ExpenseKind::SalaryToPay)
                salary.push_back({int(i)});
            else if (e.kind != ExpenseKind::SalaryToCommit && e.sheet >= 0 && m_rng.chance(0.8))
                groups[{e.line, toDb(e.kind)}].push_back(int(i));
        }
        for (auto& [key, list] : groups) {
            for (size_t i = 0; i < list.size();) {
                // Six orders in ten hold one expense, the others two to five.
                const size_t n = std::min(list.size() - i, size_t(m_rng.chance(0.6) ? 1 : m_rng.between(2, 5)));
                chunks.emplace_back(list.begin() + long(i), list.begin() + long(i + n));
                i += n;
            }
        }
        // Salary orders come first: when they alone pass the count asked, only the earliest are
        // kept.
        if (int(salary.size()) > m_o.paymentOrders)
            salary.resize(size_t(m_o.paymentOrders));
        // The orders left for invoices and missions.
        const size_t wanted = size_t(m_o.paymentOrders) - salary.size();
        // Shuffled so that dropping from the end removes orders of any line.
        std::shuffle(chunks.begin(), chunks.end(), m_rng.engine());
        while (chunks.size() > wanted)
            chunks.pop_back();
        // Too few chunks: the last expense of a chunk becomes a chunk of its own until there are
        // enough or each chunk holds one. Example: 5 wanted from {a,b,c} and {d} gives {a}, {d},
        // {c}, {b}, four orders.
        for (size_t i = 0; chunks.size() < wanted && i < chunks.size();) {
            if (chunks[i].size() > 1) {
                chunks.push_back({chunks[i].back()});
                chunks[i].pop_back();
            } else {
                ++i;
            }
        }
        // Salary orders go after the others, so they get the later seq on a tied date.
        chunks.insert(chunks.end(), salary.begin(), salary.end());

        for (const std::vector<int>& c : chunks) {
            Order o;
            o.seq = int(m_orders.size());
            QDate d;
            for (int e : c) {
                const Expense& x = m_exp[size_t(e)];
                // The latest date among the expenses' sheets, or the expense's own date for a
                // salary, which has no sheet.
                d = std::max(d, x.sheet >= 0 ? m_sheets[size_t(x.sheet)].date : x.date);
            }
            // Issued 1 to 20 days later, kept in the year.
            o.date = clampToYear(d.addDays(m_rng.between(1, 20)), m_o.year);
            o.expenses = c;
            // Orders before 1 December are paid; later ones 70% of the time.
            o.statut = o.date < day(12, 1) || m_rng.chance(0.7) ? OrderStatus::Paid : OrderStatus::Pending;
            m_orders.push_back(o);
        }
        // Keys follow dates, ties by creation order; writeOrders writes the key as NO_MDT.
        std::stable_sort(m_orders.begin(), m_orders.end(), [](const Order& a, const Order& b) {
            return a.date != b.date ? a.date < b.date : a.seq < b.seq;
        });
        for (size_t i = 0; i < m_orders.size(); ++i) {
            m_orders[i].id = int(i) + 1;
            // order holds the index in the sorted m_orders.
            for (int e : m_orders[i].expenses)
                m_exp[size_t(e)].order = int(i);
        }
    }

    // -----------------------------------------------------------------------
    // Regularisation sheets: on one budget line in five that has payment
    // orders of invoices or missions, the orders of each quarter recorded on
    // one sheet, numbered per line in date order from "0002" (as the program
    // numbers them: a sheet never takes "0001"). Their keys follow the
    // commitment sheets' (the two series share their generator).

    void buildRegularisations()
    {
        std::map<int, std::vector<int>> ordersByLine;
        for (size_t i = 0; i < m_orders.size(); ++i) {
            // An order's line is its first expense's, the expenses of an order sharing one line;
            // salary orders have -1 and are left out.
            const int line = m_exp[size_t(m_orders[i].expenses.front())].line;
            if (line >= 0)
                ordersByLine[line].push_back(int(i));
        }
        for (const auto& [line, orders] : ordersByLine) {
            // One line in five gets regularisation sheets.
            if (!m_rng.chance(0.2))
                continue;
            std::map<int, Regularisation> quarters;
            for (int o : orders) {
                const Order& order = m_orders[size_t(o)];
                // Quarter 0 to 3 from the order's month: May gives 1.
                Regularisation& r = quarters[(order.date.month() - 1) / 3];
                r.line = line;
                // The sheet takes the date of its latest order.
                r.date = std::max(r.date, order.date);
                r.orders.push_back(o);
                for (int e : order.expenses)
                    r.amount += m_exp[size_t(e)].amount;
            }
            int number = 1;
            for (auto& [quarter, r] : quarters) {
                // Numbers start at 0002 and follow quarter order, which is date order.
                r.number = pad4(++number);
                // After each commitment sheet's key and each earlier regularisation, which write's
                // GEN_ENGAGEMENT_ID setting counts.
                r.id = int(m_sheets.size() + m_regs.size()) + 1;
                m_regs.push_back(std::move(r));
            }
        }
    }

    // -----------------------------------------------------------------------
    // Writing, with one prepared statement per table, in one transaction.

    void counted(const char* table, int n = 1) { m_counts[QString::fromLatin1(table)] += n; }

    void write()
    {
        // Each table is written after every table whose keys its rows name: reference tables and
        // budget lines before beneficiaries and expenses, transfers before the sheets that name
        // them, orders before the regularisations.
        writeReferenceTables();
        writeNomenclature();
        writeBeneficiaries();
        writeExpenses();
        writeTransfers();
        writeSheets();
        writeOrders();
        writeRegularisations();
        // The program draws the next keys from these generators.
        m_conn.execute(QStringLiteral("SET GENERATOR GEN_DEPENSE_ID TO %1").arg(m_exp.size()));
        m_conn.execute(QStringLiteral("SET GENERATOR GEN_DET_SAL_ID TO %1").arg(m_sal.size()));
        // Sheets and regularisations share one generator, set past both series.
        m_conn.execute(QStringLiteral("SET GENERATOR GEN_ENGAGEMENT_ID TO %1").arg(m_sheets.size() + m_regs.size()));
        m_conn.execute(QStringLiteral("SET GENERATOR GEN_MDT TO %1").arg(m_orders.size()));
        m_conn.execute(QStringLiteral("SET GENERATOR GEN_VIR TO %1").arg(m_transfers.size()));
        // The only commit: an exception in any write leaves the rows for FillYear to roll back.
        m_conn.commit();
    }

    void writeReferenceTables()
    {
        // Reference rows are all made on 2 January.
        const QDate created = day(1, 2);
        // Keys are left to the database; the numbers drawn later (ID_WIL from 1 to the count of
        // Wilayas, whose city writeBeneficiaries takes by position) rely on these tables numbering
        // rows from 1 in insert order.
        db::Query wil(m_conn, QStringLiteral("INSERT INTO FWIL (ID_WIL, LIBELLE) VALUES (0, :LIBELLE)"));
        for (const char* w : Wilayas) {
            wil.setParam(QStringLiteral("LIBELLE"), text(w));
            wil.exec();
            counted("FWIL");
        }
        db::Query bank(m_conn, QStringLiteral("INSERT INTO BANQUE (RS, DIMINUTIF, ID_USER, DATEC, DATEM) "
                                              "VALUES (:RS, :DIMINUTIF, :ID_USER, :DATEC, :DATEM)"));
        for (const BankText& b : Banks) {
            bank.setParam(QStringLiteral("RS"), text(b.name));
            bank.setParam(QStringLiteral("DIMINUTIF"), text(b.shortName));
            bank.setParam(QStringLiteral("ID_USER"), QStringLiteral("MANAGER"));
            bank.setParam(QStringLiteral("DATEC"), created);
            bank.setParam(QStringLiteral("DATEM"), created);
            bank.exec();
            counted("BANQUE");
        }
        db::Query agency(m_conn, QStringLiteral("INSERT INTO AGENCE (ID_AGENCE, LIBELLE) VALUES (0, :LIBELLE)"));
        for (const BankText& b : Banks) {
            // Six to nine agencies per bank, labelled by short name, a wilaya and a three-digit
            // number; their total sets the ID_AGENCE range.
            const int n = m_rng.between(6, 9);
            for (int i = 0; i < n; ++i) {
                agency.setParam(QStringLiteral("LIBELLE"),
                                QStringLiteral("%1 %2 %3").arg(text(b.shortName), m_rng.pick(Wilayas)).arg(m_rng.between(100, 999)));
                agency.exec();
                ++m_agencies;
                counted("AGENCE");
            }
        }
        db::Query grade(m_conn, QStringLiteral("INSERT INTO GRADE (ID_GRADE, LIBELLE) VALUES (0, :LIBELLE)"));
        for (const char* g : Grades) {
            grade.setParam(QStringLiteral("LIBELLE"), text(g));
            grade.exec();
            counted("GRADE");
        }
        db::Query ret(m_conn, QStringLiteral("INSERT INTO FRET (ID_RETENUE, LIBELLE) VALUES (0, :LIBELLE)"));
        for (const char* d : Deductions) {
            ret.setParam(QStringLiteral("LIBELLE"), text(d));
            ret.exec();
            counted("FRET");
        }
        db::Query pj(m_conn, QStringLiteral("INSERT INTO PJ (NUM, LIBELLE) VALUES (:NUM, :LIBELLE)"));
        for (int i = 0; i < count(AttachmentLabels); ++i) {
            pj.setParam(QStringLiteral("NUM"), i + 1);
            pj.setParam(QStringLiteral("LIBELLE"), text(AttachmentLabels[i]));
            pj.exec();
            counted("PJ");
        }
        db::Query obs(m_conn, QStringLiteral("INSERT INTO OBS_SERVICE (CHAP, OBS_BP, OBS_BS, OBS_BS_N, OBS_VIR_D, OBS_VIR_E) "
                                             "VALUES (:CHAP, :OBS_BP, :OBS_BS, :OBS_BS_N, :OBS_VIR_D, :OBS_VIR_E)"));
        // One row per chapter with each text obsText gives it.
        for (const Chapter& ch : m_chapters) {
            obs.setParam(QStringLiteral("CHAP"), ch.chap);
            for (const char* col : {"OBS_BP", "OBS_BS", "OBS_BS_N", "OBS_VIR_D", "OBS_VIR_E"})
                obs.setParam(QString::fromLatin1(col), obsText(QString::fromLatin1(col), ch));
            obs.exec();
            counted("OBS_SERVICE");
        }
    }

    void writeNomenclature()
    {
        db::Query q(m_conn, QStringLiteral(
            "INSERT INTO FNM (ID_FNM, CHAP, ART, PAR, INTITULE, RECTORAT, SECTION, "
            "MT_BP, MT_REGIE, NO_DEC_BP, DATE_BP, MT_BS, NO_DEC_BS, DATE_BS, RESTE, "
            "ID_USER, DATEC, DATEM, SOUMIS_CHARGE) "
            "VALUES (0, :CHAP, :ART, :PAR, :INTITULE, -1, :SECTION, "
            ":MT_BP, :MT_REGIE, :NO_DEC_BP, :DATE_BP, :MT_BS, :NO_DEC_BS, :DATE_BS, 0, "
            ":ID_USER, :DATEC, :DATEM, :SOUMIS_CHARGE)"));
        // Inserted in m_lines order, so each line's id matches the key the row receives.
        for (const BudgetLine& l : m_lines) {
            q.setParam(QStringLiteral("CHAP"), l.chap);
            q.setParam(QStringLiteral("ART"), l.art);
            q.setParam(QStringLiteral("PAR"), l.par);
            q.setParam(QStringLiteral("INTITULE"), l.title);
            q.setParam(QStringLiteral("SECTION"), l.section);
            q.setParam(QStringLiteral("MT_BP"), money(l.bp));
            q.setParam(QStringLiteral("MT_REGIE"), money(l.regie));
            q.setParam(QStringLiteral("NO_DEC_BP"), l.noDecBp);
            q.setParam(QStringLiteral("DATE_BP"), l.dateBp);
            q.setParam(QStringLiteral("MT_BS"), money(l.bs));
            q.setParam(QStringLiteral("NO_DEC_BS"), l.noDecBs);
            q.setParam(QStringLiteral("DATE_BS"), l.dateBs);
            q.setParam(QStringLiteral("ID_USER"), QStringLiteral("MANAGER"));
            q.setParam(QStringLiteral("DATEC"), day(1, 2));
            // The latest of creation and decision dates.
            q.setParam(QStringLiteral("DATEM"), std::max({day(1, 2), l.dateBp, l.dateBs}));
            // 1 only on the soumis section-1 lines.
            q.setParam(QStringLiteral("SOUMIS_CHARGE"), l.soumis && l.section == 1 ? 1 : 0);
            q.exec();
            counted("FNM");
        }
    }

    void writeBeneficiaries()
    {
        db::Query q(m_conn, QStringLiteral(
            "INSERT INTO BENEF (ID_BEN, NOM, TYPE_BEN, SERVICE_GRADE, ADR, VILLE, ID_WIL, TEL, FAX, "
            "ID_BANQUE, ID_AGENCE, COMPTE, RC, MF, AI, ID_USER, DATEC, DATEM) "
            "VALUES (0, :NOM, :TYPE_BEN, :SERVICE_GRADE, :ADR, :VILLE, :ID_WIL, :TEL, :FAX, "
            ":ID_BANQUE, :ID_AGENCE, :COMPTE, :RC, :MF, :AI, :ID_USER, :DATEC, :DATEM)"));
        for (const Beneficiary& b : m_bens) {
            // Key and city come from one draw: key k names entry k-1.
            const int wil = m_rng.between(1, count(Wilayas));
            q.setParam(QStringLiteral("NOM"), b.name);
            q.setParam(QStringLiteral("TYPE_BEN"), toDb(b.type));
            q.setParam(QStringLiteral("SERVICE_GRADE"), b.serviceGrade);
            q.setParam(QStringLiteral("ADR"), QStringLiteral("%1, %2").arg(m_rng.between(1, 120)).arg(m_rng.pick(Streets)));
            q.setParam(QStringLiteral("VILLE"), text(Wilayas[wil - 1]));
            q.setParam(QStringLiteral("ID_WIL"), wil);
            q.setParam(QStringLiteral("TEL"), QStringLiteral("0%1 %2 %3 %4").arg(m_rng.between(21, 49)).arg(m_rng.between(10, 99)).arg(m_rng.between(10, 99)).arg(m_rng.between(10, 99)));
            // Only suppliers get a fax, and below a trade-register, tax and article number; the
            // others get empty texts.
            q.setParam(QStringLiteral("FAX"), b.type == BeneficiaryType::Supplier ? QStringLiteral("0%1 %2 %3 %4").arg(m_rng.between(21, 49)).arg(m_rng.between(10, 99)).arg(m_rng.between(10, 99)).arg(m_rng.between(10, 99)) : QString());
            const int bank = m_rng.between(1, count(Banks));
            q.setParam(QStringLiteral("ID_BANQUE"), bank);
            // Any agency, whatever the bank.
            q.setParam(QStringLiteral("ID_AGENCE"), m_rng.between(1, m_agencies));
            // The bank key in three digits, five digits, then twelve digits zero-padded.
            q.setParam(QStringLiteral("COMPTE"), QStringLiteral("%1%2%3").arg(bank, 3, 10, QLatin1Char('0'))
                                                     .arg(m_rng.between(10000, 99999)).arg(qint64(m_rng.between(0, 999999)) * 1000 + m_rng.between(0, 999), 12, 10, QLatin1Char('0')));
            const bool company = b.type == BeneficiaryType::Supplier;
            q.setParam(QStringLiteral("RC"), company ? QStringLiteral("%1 B %2").arg(m_rng.between(10, 99)).arg(m_rng.between(1000000, 9999999)) : QString());
            // Fifteen digits: an eight-digit number times 10^7 plus up to seven more digits.
            q.setParam(QStringLiteral("MF"), company ? QStringLiteral("%1").arg(qint64(m_rng.between(10000000, 99999999)) * 10000000 + m_rng.between(0, 9999999)) : QString());
            q.setParam(QStringLiteral("AI"), company ? QStringLiteral("%1").arg(m_rng.between(10000000, 99999999)) : QString());
            q.setParam(QStringLiteral("ID_USER"), user());
            q.setParam(QStringLiteral("DATEC"), day(1, 2));
            q.setParam(QStringLiteral("DATEM"), day(1, 2));
            q.exec();
            counted("BENEF");
        }
    }

    void writeExpenses()
    {
        db::Query q(m_conn, QStringLiteral(
            "INSERT INTO DEPENSE (ID_DEPENSE, TYPE_DEPENSE, DATED_MISSION, DATEF_MISSION, REMBOURS, "
            "NO_DEPENSE, DATE_DEPENSE, ID_FNM, ID_BEN, MONTANT, OBJET, ID_USER, DATEC, DATEM, "
            "REGIME_GEN, ASS_CHOMAGE, RETRAITE_ANT) "
            "VALUES (:ID_DEPENSE, :TYPE_DEPENSE, :DATED_MISSION, :DATEF_MISSION, :REMBOURS, "
            ":NO_DEPENSE, :DATE_DEPENSE, :ID_FNM, :ID_BEN, :MONTANT, :OBJET, :ID_USER, :DATEC, :DATEM, "
            ":REGIME_GEN, :ASS_CHOMAGE, :RETRAITE_ANT)"));
        for (const Expense& e : m_exp) {
            q.setParam(QStringLiteral("ID_DEPENSE"), e.id);
            q.setParam(QStringLiteral("TYPE_DEPENSE"), toDb(e.kind));
            q.setParam(QStringLiteral("DATED_MISSION"), e.missionStart);
            q.setParam(QStringLiteral("DATEF_MISSION"), e.missionEnd);
            // Only salaries to commit have no payment type; they get NULL.
            if (!e.rembours) q.setNull(QStringLiteral("REMBOURS"));
            else q.setParam(QStringLiteral("REMBOURS"), toDb(*e.rembours));
            q.setParam(QStringLiteral("NO_DEPENSE"), e.number);
            q.setParam(QStringLiteral("DATE_DEPENSE"), e.date);
            // Salaries to pay sit on no budget line; their charges name the lines in DET_SALAIRE.
            if (e.line < 0) q.setNull(QStringLiteral("ID_FNM"));
            else q.setParam(QStringLiteral("ID_FNM"), m_lines[size_t(e.line)].id);
            q.setParam(QStringLiteral("ID_BEN"), m_bens[size_t(e.ben)].id);
            q.setParam(QStringLiteral("MONTANT"), money(e.amount));
            q.setParam(QStringLiteral("OBJET"), e.object);
            q.setParam(QStringLiteral("ID_USER"), user());
            q.setParam(QStringLiteral("DATEC"), e.date);
            q.setParam(QStringLiteral("DATEM"), e.date);
            // Only the mission editor writes the contributions (zero unless the
            // line bears them); the other editors leave them NULL.
            const std::pair<const char*, qint64> contributions[] = {
                {"REGIME_GEN", e.regimeGen}, {"ASS_CHOMAGE", e.assChomage}, {"RETRAITE_ANT", e.retraiteAnt}};
            for (const auto& [name, value] : contributions) {
                if (e.kind == ExpenseKind::Mission) q.setParam(QString::fromLatin1(name), money(value));
                else q.setNull(QString::fromLatin1(name));
            }
            q.exec();
            counted("DEPENSE");
        }
        db::Query s(m_conn, QStringLiteral(
            "INSERT INTO DET_SALAIRE (ID_DET_SAL, ID_DEPENSE, ID_DETAIL, NO_ORD, TYPE_DET, MONTANT) "
            "VALUES (:ID_DET_SAL, :ID_DEPENSE, :ID_DETAIL, :NO_ORD, :TYPE_DET, :MONTANT)"));
        // Detail rows in key order, an expense's charges and deductions interleaved as they were
        // made.
        for (const SalaryLine& l : m_sal) {
            s.setParam(QStringLiteral("ID_DET_SAL"), l.id);
            s.setParam(QStringLiteral("ID_DEPENSE"), l.expense);
            s.setParam(QStringLiteral("ID_DETAIL"), l.detail);
            s.setParam(QStringLiteral("NO_ORD"), l.noOrd);
            s.setParam(QStringLiteral("TYPE_DET"), toDb(l.type));
            s.setParam(QStringLiteral("MONTANT"), money(l.amount));
            s.exec();
            counted("DET_SALAIRE");
        }
    }

    void writeTransfers()
    {
        db::Query q(m_conn, QStringLiteral(
            "INSERT INTO VIREMENT (ID_VIR, NOLINE, DATE_VIR, SENS, MONTANT, ID_FNM, ID_USER, DATEC, DATEM) "
            "VALUES (:ID_VIR, :NOLINE, :DATE_VIR, :SENS, :MONTANT, :ID_FNM, :ID_USER, :DATEC, :DATEM)"));
        for (const Transfer& t : m_transfers) {
            // NOLINE numbers a transfer's rows from 1, giving rows first, then receiving.
            int line = 0;
            for (bool giving : {true, false}) {
                for (const TransferRowData& r : t.rows) {
                    if (r.giving != giving)
                        continue;
                    q.setParam(QStringLiteral("ID_VIR"), t.id);
                    q.setParam(QStringLiteral("NOLINE"), ++line);
                    q.setParam(QStringLiteral("DATE_VIR"), t.date);
                    q.setParam(QStringLiteral("SENS"), toDb(giving ? TransferSide::Giving : TransferSide::Receiving));
                    q.setParam(QStringLiteral("MONTANT"), money(r.amount));
                    q.setParam(QStringLiteral("ID_FNM"), m_lines[size_t(r.line)].id);
                    q.setParam(QStringLiteral("ID_USER"), QStringLiteral("SYSDBA"));   // the database user
                    q.setParam(QStringLiteral("DATEC"), t.date);
                    q.setParam(QStringLiteral("DATEM"), t.date);
                    q.exec();
                    counted("VIREMENT");
                }
            }
        }
    }

    void writeRegularisations()
    {
        db::Query h(m_conn, QStringLiteral(
            "INSERT INTO ENT_ENG_REG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, MONTANT, OBJET, ORIGINE, ID_ORIGINE, "
            "STATUT, ID_USER, DATEC, DATEM) "
            "VALUES (:ID_ENG, :NO_ENG, :DATE_ENG, :ID_FNM, :MONTANT, :OBJET, :ORIGINE, :ID_ORIGINE, :STATUT, :ID_USER, "
            ":DATEC, :DATEM)"));
        // The values shared by every regularisation sheet are bound once; the loop sets only the
        // values of each sheet.
        h.setParam(QStringLiteral("OBJET"), toDb(SheetObject::Expense));
        h.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::PaymentOrders));
        h.setParam(QStringLiteral("ID_ORIGINE"), NoOriginRecord);
        h.setParam(QStringLiteral("STATUT"), SheetInForce);
        db::Query d(m_conn, QStringLiteral(
            "INSERT INTO DET_ENG_REG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
            "VALUES (:ID_ENG, :NOLINE, :OBJET, :ID_DETAIL, :MONTANT)"));
        d.setParam(QStringLiteral("OBJET"), toDb(LineObject::PaymentOrder));
        for (const Regularisation& r : m_regs) {
            h.setParam(QStringLiteral("ID_ENG"), r.id);
            h.setParam(QStringLiteral("NO_ENG"), r.number);
            h.setParam(QStringLiteral("DATE_ENG"), r.date);
            h.setParam(QStringLiteral("ID_FNM"), m_lines[size_t(r.line)].id);
            h.setParam(QStringLiteral("MONTANT"), money(r.amount));
            h.setParam(QStringLiteral("ID_USER"), QStringLiteral("SYSDBA"));
            h.setParam(QStringLiteral("DATEC"), r.date);
            h.setParam(QStringLiteral("DATEM"), r.date);
            h.exec();
            counted("ENT_ENG_REG");
            int noLine = 0;
            // One detail line per order, NOLINE from 1, with the order's key and total.
            for (int o : r.orders) {
                qint64 amount = 0;
                for (int e : m_orders[size_t(o)].expenses)
                    amount += m_exp[size_t(e)].amount;
                d.setParam(QStringLiteral("ID_ENG"), r.id);
                d.setParam(QStringLiteral("NOLINE"), ++noLine);
                d.setParam(QStringLiteral("ID_DETAIL"), m_orders[size_t(o)].id);
                d.setParam(QStringLiteral("MONTANT"), money(amount));
                d.exec();
                counted("DET_ENG_REG");
            }
        }
    }

    void writeSheets()
    {
        db::Query h(m_conn, QStringLiteral(
            "INSERT INTO ENT_ENG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, MONTANT, OBJET, ORIGINE, ID_ORIGINE, "
            "OBS, NO_VISA, DATE_VISA, STATUT, ID_USER, DATEC, DATEM) "
            "VALUES (:ID_ENG, :NO_ENG, :DATE_ENG, :ID_FNM, :MONTANT, :OBJET, :ORIGINE, :ID_ORIGINE, "
            ":OBS, :NO_VISA, :DATE_VISA, :STATUT, :ID_USER, :DATEC, :DATEM)"));
        db::Query d(m_conn, QStringLiteral(
            "INSERT INTO DET_ENG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
            "VALUES (:ID_ENG, :NOLINE, :OBJET, :ID_DETAIL, :MONTANT)"));
        auto line = [&](int sheetId, int noLine, LineObject objet, int detail, qint64 amount) {
            d.setParam(QStringLiteral("ID_ENG"), sheetId);
            d.setParam(QStringLiteral("NOLINE"), noLine);
            d.setParam(QStringLiteral("OBJET"), toDb(objet));
            d.setParam(QStringLiteral("ID_DETAIL"), detail);
            d.setParam(QStringLiteral("MONTANT"), money(amount));
            d.exec();
            counted("DET_ENG");
        };
        for (const Sheet& s : m_sheets) {
            const int fnm = m_lines[size_t(s.line)].id;
            // User sheets keep NoOriginRecord; a cancellation names the sheet it cancels, a budget
            // sheet its line, a transfer sheet its transfer.
            qint64 idOrigin = NoOriginRecord;
            switch (s.origin) {
            case SheetOrigin::Cancellation: idOrigin = m_sheets[size_t(s.cancels)].id; break;
            case SheetOrigin::PrimitiveBudget: idOrigin = fnm; break;
            case SheetOrigin::AmendingBudget: idOrigin = fnm; break;
            case SheetOrigin::Transfer: idOrigin = m_transfers[size_t(s.transfer)].id; break;
            default: break;
            }
            h.setParam(QStringLiteral("ID_ENG"), s.id);
            h.setParam(QStringLiteral("NO_ENG"), s.number);
            h.setParam(QStringLiteral("DATE_ENG"), s.date);
            h.setParam(QStringLiteral("ID_FNM"), fnm);
            h.setParam(QStringLiteral("MONTANT"), money(s.amount));
            h.setParam(QStringLiteral("OBJET"), toDb(s.objet));
            h.setParam(QStringLiteral("ORIGINE"), toDb(s.origin));
            h.setParam(QStringLiteral("ID_ORIGINE"), idOrigin);
            h.setParam(QStringLiteral("OBS"), s.obs);
            h.setParam(QStringLiteral("NO_VISA"), s.noVisa);
            h.setParam(QStringLiteral("DATE_VISA"), s.dateVisa);
            // A cancelled sheet's status is the cancelling sheet's key.
            h.setParam(QStringLiteral("STATUT"),
                       s.cancelledBy >= 0 ? m_sheets[size_t(s.cancelledBy)].id : SheetInForce);
            h.setParam(QStringLiteral("ID_USER"), user());
            h.setParam(QStringLiteral("DATEC"), s.date);
            // The later of sheet and visa dates; without a visa, the sheet date.
            h.setParam(QStringLiteral("DATEM"), s.dateVisa.isValid() ? std::max(s.date, s.dateVisa) : s.date);
            h.exec();
            counted("ENT_ENG");
            switch (s.origin) {
            case SheetOrigin::User: {
                int n = 0;
                // NOLINE follows beneficiary names, the order observation used for the text.
                for (int e : linesByName(s.expenses))
                    line(s.id, ++n, LineObject::Expense, m_exp[size_t(e)].id, m_exp[size_t(e)].amount);
                break;
            }
            case SheetOrigin::Cancellation:
                // A cancellation's single line names the cancelled sheet's key and its amount.
                line(s.id, 1, LineObject::Cancellation, m_sheets[size_t(s.cancels)].id, s.amount);
                break;
            case SheetOrigin::PrimitiveBudget: line(s.id, 1, LineObject::PrimitiveBudget, fnm, s.amount); break;
            case SheetOrigin::AmendingBudget: line(s.id, 1, LineObject::AmendingBudget, fnm, s.amount); break;
            case SheetOrigin::Transfer: line(s.id, 1, LineObject::Transfer, fnm, s.amount); break;
            default: break;
            }
        }
    }

    void writeOrders()
    {
        db::Query h(m_conn, QStringLiteral(
            "INSERT INTO ENT_MDT (ID_MDT, NO_MDT, DATE_MDT, NATURE, STATUT, MONTANT, "
            "PJ1, PJ2, PJ3, PJ4, PJ5, PJ6, ID_USER, DATEC, DATEM) "
            "VALUES (:ID_MDT, :NO_MDT, :DATE_MDT, :NATURE, :STATUT, :MONTANT, "
            ":PJ1, :PJ2, :PJ3, :PJ4, :PJ5, :PJ6, :ID_USER, :DATEC, :DATEM)"));
        db::Query d(m_conn, QStringLiteral(
            "INSERT INTO DET_MDT (ID_MDT, NOLINE, ID_DETAIL, MONTANT) VALUES (:ID_MDT, :NOLINE, :ID_DETAIL, :MONTANT)"));
        for (const Order& o : m_orders) {
            // Lines by beneficiary name; the first decides the nature, an order holding one kind
            // on one line, and a salary order one expense.
            const std::vector<int> lines = linesByName(o.expenses);
            const Expense& first = m_exp[size_t(lines.front())];
            qint64 total = 0;
            for (int e : lines) total += m_exp[size_t(e)].amount;
            QString nature;
            QStringList pj;
            switch (first.kind) {
            case ExpenseKind::Invoice:
                nature = QStringLiteral("Paiement facture(s) ") + m_bens[size_t(first.ben)].name;
                pj = {QStringLiteral("Facture(s)"), QStringLiteral("Bon de commande"), QStringLiteral("Procès-verbal de réception")};
                break;
            case ExpenseKind::Mission:
                // A mission with dates is a mission proper; one without is a refund.
                nature = first.missionStart.isValid() ? QStringLiteral("Frais de mission") : QStringLiteral("Remboursement de frais");
                pj = {QStringLiteral("Ordre de mission"), QStringLiteral("État des frais")};
                break;
            default:
                nature = QStringLiteral("Versement ") + first.object;
                pj = {QStringLiteral("État des salaires"), QStringLiteral("Bordereau de versement")};
                break;
            }
            h.setParam(QStringLiteral("ID_MDT"), o.id);
            h.setParam(QStringLiteral("NO_MDT"), pad4(o.id));
            h.setParam(QStringLiteral("DATE_MDT"), o.date);
            // The nature is cut to 60 characters.
            h.setParam(QStringLiteral("NATURE"), nature.left(60));
            h.setParam(QStringLiteral("STATUT"), toDb(o.statut));
            h.setParam(QStringLiteral("MONTANT"), money(total));
            // Six attachment columns; those beyond the kind's list are empty.
            for (int i = 0; i < 6; ++i)
                h.setParam(QStringLiteral("PJ%1").arg(i + 1), i < pj.size() ? pj[i] : QString());
            h.setParam(QStringLiteral("ID_USER"), user());
            h.setParam(QStringLiteral("DATEC"), o.date);
            h.setParam(QStringLiteral("DATEM"), o.date);
            h.exec();
            counted("ENT_MDT");
            int n = 0;
            for (int e : lines) {
                d.setParam(QStringLiteral("ID_MDT"), o.id);
                d.setParam(QStringLiteral("NOLINE"), ++n);
                d.setParam(QStringLiteral("ID_DETAIL"), m_exp[size_t(e)].id);
                d.setParam(QStringLiteral("MONTANT"), money(m_exp[size_t(e)].amount));
                d.exec();
                counted("DET_MDT");
            }
        }
    }
};

// Runs the schema script on a connection of its own and commits it before the fill opens another.
void runScript(const db::ConnectParams& params, const QString& schemaScript)
{
    db::Connection conn;
    conn.open(params);
    conn.executeScript(schemaScript);
    conn.commit();
    conn.close();
}

} // namespace

void CreateYearDatabase(const db::ConnectParams& params, const QString& schemaScript)
{
    // An empty database with the schema and no data.
    db::Connection::create(params);
    runScript(params, schemaScript);
}

Counts CreateFilledYear(const db::ConnectParams& params, const QString& schemaScript, const Options& options)
{
    db::Connection::create(params);
    // Forced writes are off while the year is loaded and turned back on once the fill's connection
    // is closed.
    db::Connection::setForcedWrites(params, false);
    runScript(params, schemaScript);
    db::Connection conn;
    conn.open(params);
    const Counts counts = FillYear(conn, options);
    conn.close();
    db::Connection::setForcedWrites(params, true);
    return counts;
}

Counts FillYear(db::Connection& conn, const Options& options)
{
    try {
        YearBuilder builder(conn, options);
        // The builder lives only for this fill; run returns the counts after the commit or throws.
        return builder.run();
    } catch (...) {
        // Any exception, from the build or from the writes, undoes the rows of the open
        // transaction before it reaches the caller.
        conn.rollback();
        throw;
    }
}

} // namespace fill
