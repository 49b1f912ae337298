/*
 * Checks the state a ConjuntoDados keeps between calls: whether it is open, its fields and rows,
 * and the cursor moved by primeiro, proximo, anterior and fim. Loading with carregaXml, defining
 * fields, closing, copying with copiaDe and appending rows each change that state in a specific
 * way, traced step by step here. Further tests pin how each field type is shown by texto, how a
 * Memo is given as a blob, and how ordenaPor orders rows. Field names are looked up without regard
 * to case throughout.
 */
#include "ConjuntoDados.h"

#include <QDateTime>
#include <QTest>

namespace {

// Three rows read through the reader; the third row's text holds a raw Latin-1 byte with no
// encoding declared and must read as "três".
const QByteArray kTresLinhas =
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"t\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA>"
    "<ROWDATA><ROW n=\"1\" t=\"um\"/><ROW n=\"2\" t=\"dois\"/><ROW n=\"3\" t=\"tr\xEAs\"/></ROWDATA></DATAPACKET>";

} // namespace

class TesteEstado : public QObject
{
    Q_OBJECT

private slots:
    void fechadoAbertoECarregado();
    void cursor();
    void copiaIndependente();
    void acrescentaLinhaConverteValores();
    void textoDeCadaTipo_data();
    void textoDeCadaTipo();
    void blobDeMemo();
    void ordenaPorIndice();
};

// Walks one dataset from fresh, through fields defined but not opened, opened, loaded, closed and
// redefined.
void TesteEstado::fechadoAbertoECarregado()
{
    ConjuntoDados dados;
    QVERIFY(!dados.ativo());
    QVERIFY(dados.vazio());
    QVERIFY(dados.fim());
    // With no rows the cursor position is -1.
    QCOMPARE(dados.linha(), -1);

    dados.defineCampos({{QStringLiteral("n"), TipoCampo::Inteiro, 0, 0}});
    QVERIFY(!dados.ativo());
    // Reading a field while the dataset is closed gives an empty text and NULL.
    QCOMPARE(dados.texto(u"n"), QString());
    QVERIFY(dados.nulo(u"n"));
    dados.abre();
    QVERIFY(dados.ativo());
    QVERIFY(dados.vazio());
    QVERIFY(dados.fim());

    // Loading replaces the fields and opens the dataset even though it was opened empty before.
    QVERIFY(dados.carregaXml(kTresLinhas));
    QVERIFY(dados.ativo());
    QCOMPARE(dados.quantidadeLinhas(), 3);
    // "T" finds field t at index 1: names are matched without case.
    QCOMPARE(dados.indiceCampo(u"T"), 1);

    dados.fecha();
    QVERIFY(!dados.ativo());
    QVERIFY(dados.vazio());
    // Closing drops the rows but keeps the two fields from the packet.
    QCOMPARE(dados.campos().size(), 2);

    QVERIFY(dados.carregaXml(kTresLinhas));
    // Defining fields on a loaded dataset closes it and drops the old fields, so "n" is no longer
    // found.
    dados.defineCampos({{QStringLiteral("x"), TipoCampo::Texto, 5, 0}});
    QVERIFY(!dados.ativo());
    QVERIFY(dados.vazio());
    QCOMPARE(dados.indiceCampo(u"n"), -1);
}

// After a load the cursor is on row 0. Moving past the last row sets fim but leaves linha at 2
// with that row still readable; anterior from there goes to row 1.
void TesteEstado::cursor()
{
    ConjuntoDados dados;
    QVERIFY(dados.carregaXml(kTresLinhas));
    QCOMPARE(dados.linha(), 0);
    QVERIFY(!dados.fim());

    // anterior on the first row stays there and does not set fim.
    dados.anterior();
    QCOMPARE(dados.linha(), 0);
    QVERIFY(!dados.fim());

    dados.proximo();
    dados.proximo();
    QCOMPARE(dados.texto(u"t"), QStringLiteral("três"));
    QVERIFY(!dados.fim());
    dados.proximo();
    QVERIFY(dados.fim());
    QCOMPARE(dados.linha(), 2);
    QCOMPARE(dados.texto(u"t"), QStringLiteral("três"));

    dados.anterior();
    QVERIFY(!dados.fim());
    QCOMPARE(dados.texto(u"t"), QStringLiteral("dois"));

    dados.proximo();
    dados.proximo();
    QVERIFY(dados.fim());
    dados.primeiro();
    QVERIFY(!dados.fim());
    QCOMPARE(dados.texto(u"n"), QStringLiteral("1"));
}

// copiaDe gives an open copy with its cursor back on row 0, even though the source was on row 1;
// after that, changes to either side must not reach the other.
void TesteEstado::copiaIndependente()
{
    ConjuntoDados origem;
    QVERIFY(origem.carregaXml(kTresLinhas));
    origem.proximo();

    ConjuntoDados copia;
    copia.copiaDe(origem);
    QVERIFY(copia.ativo());
    QCOMPARE(copia.linha(), 0);
    QCOMPARE(copia.xml(), origem.xml());

    origem.acrescentaLinha({4, QStringLiteral("quatro")});
    // Clearing the copy's fields must leave the source's four rows and two fields as they were.
    copia.defineCampos({});
    QCOMPARE(origem.quantidadeLinhas(), 4);
    QCOMPARE(origem.campos().size(), 2);

    ConjuntoDados outra;
    outra.copiaDe(origem);
    // Closing the source after copying leaves the copy's rows in place.
    origem.fecha();
    QCOMPARE(outra.quantidadeLinhas(), 4);
    QCOMPARE(outra.texto(u"t"), QStringLiteral("um"));

    ConjuntoDados fechado;
    // Copying a closed, empty dataset closes and empties the target.
    outra.copiaDe(fechado);
    QVERIFY(!outra.ativo());
    QVERIFY(outra.vazio());
}

// acrescentaLinha opens a dataset that was never opened, converting each value to its column's
// type and filling missing columns with NULL.
void TesteEstado::acrescentaLinhaConverteValores()
{
    ConjuntoDados dados;
    dados.defineCampos({{QStringLiteral("n"), TipoCampo::Inteiro, 0, 0},
                        {QStringLiteral("d"), TipoCampo::Data, 0, 0},
                        {QStringLiteral("q"), TipoCampo::DataHora, 0, 0},
                        {QStringLiteral("r"), TipoCampo::Real, 0, 0}});
    // "12" becomes a 64-bit integer, an invalid QDate becomes NULL, and the row lacks a value for
    // r.
    dados.acrescentaLinha({QStringLiteral("12"), QDate(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))});
    QVERIFY(dados.ativo());
    QCOMPARE(dados.valor(u"n"), QVariant(qint64(12)));
    QVERIFY(dados.nulo(u"d"));
    // A QDateTime given without a time spec is expected back with the same clock reading, marked
    // UTC.
    QCOMPARE(dados.valor(u"q"), QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)));
    QVERIFY(dados.nulo(u"r"));

    dados.acrescentaLinha({7});
    // Appending moves the cursor to the new row.
    QCOMPARE(dados.linha(), 1);
    QCOMPARE(dados.texto(u"n"), QStringLiteral("7"));
}

// How texto shows one value of each type, in a field defined with width and scale 0.
void TesteEstado::textoDeCadaTipo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("texto");

    QTest::newRow("texto") << int(TipoCampo::Texto) << QVariant(QStringLiteral(" ação ")) << " ação ";
    QTest::newRow("inteiro") << int(TipoCampo::Inteiro) << QVariant(-42) << "-42";
    // Reals use a comma as the decimal separator, and small ones use an upper-case exponent with
    // no padding ("1E-5").
    QTest::newRow("real") << int(TipoCampo::Real) << QVariant(1234.5) << "1234,5";
    QTest::newRow("real pequeno") << int(TipoCampo::Real) << QVariant(0.00001) << "1E-5";
    QTest::newRow("decimal") << int(TipoCampo::Decimal) << QVariant(10.0) << "10";
    QTest::newRow("lógico verdadeiro") << int(TipoCampo::Logico) << QVariant(true) << "True";
    QTest::newRow("lógico falso") << int(TipoCampo::Logico) << QVariant(false) << "False";
    QTest::newRow("data") << int(TipoCampo::Data) << QVariant(QDate(2024, 3, 5)) << "05/03/2024";
    // Times and date-times show whole seconds; the 999 ms are dropped, and a date-time at midnight
    // shows the date alone.
    QTest::newRow("hora") << int(TipoCampo::Hora) << QVariant(QTime(8, 5, 3, 999)) << "08:05:03";
    QTest::newRow("data e hora") << int(TipoCampo::DataHora)
                                 << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 5, 3), Qt::UTC)) << "05/03/2024 08:05:03";
    QTest::newRow("meia-noite") << int(TipoCampo::DataHora) << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC))
                                << "05/03/2024";
    // A blob is shown with each byte taken as a Latin-1 character, so 0x80 becomes U+0080.
    QTest::newRow("blob") << int(TipoCampo::Blob) << QVariant(QByteArray("a\xE7\xE3o\x80")) << "ação\u0080";
    QTest::newRow("memo") << int(TipoCampo::Memo) << QVariant(QStringLiteral("l1\r\nl2")) << "l1\r\nl2";
    QTest::newRow("NULL") << int(TipoCampo::Inteiro) << QVariant() << "";
}

void TesteEstado::textoDeCadaTipo()
{
    QFETCH(int, tipo);
    QFETCH(QVariant, valor);
    QFETCH(QString, texto);

    ConjuntoDados dados;
    dados.defineCampos({{QStringLiteral("c"), TipoCampo(tipo), 0, 0}});
    dados.acrescentaLinha({valor});
    // The field is defined as "c" and read as "C".
    QCOMPARE(dados.texto(u"C"), texto);
}

// A Memo read as a blob gives its text in Latin-1 ("ação" becomes a, 0xE7, 0xE3, o); a Blob gives
// its bytes unchanged.
void TesteEstado::blobDeMemo()
{
    ConjuntoDados dados;
    dados.defineCampos({{QStringLiteral("m"), TipoCampo::Memo, 0, 0}, {QStringLiteral("b"), TipoCampo::Blob, 0, 0}});
    dados.acrescentaLinha({QStringLiteral("ação"), QByteArray("\x00\xFF", 2)});
    QCOMPARE(dados.blob(u"m"), QByteArray("a\xE7\xE3o"));
    QCOMPARE(dados.blob(u"b"), QByteArray("\x00\xFF", 2));
}

void TesteEstado::ordenaPorIndice()
{
    // Numbers by value (10 after 9), then the text case-sensitively; NULL first; ties keep their order.
    ConjuntoDados dados;
    dados.defineCampos({{QStringLiteral("n"), TipoCampo::Inteiro, 0, 0}, {QStringLiteral("r"), TipoCampo::Texto, 1, 0},
                        {QStringLiteral("id"), TipoCampo::Texto, 2, 0}});
    dados.acrescentaLinha({10, QStringLiteral("T"), QStringLiteral("a")});
    dados.acrescentaLinha({9, QStringLiteral("T"), QStringLiteral("b")});
    dados.acrescentaLinha({10, QStringLiteral("F"), QStringLiteral("c")});
    dados.acrescentaLinha({QVariant(), QStringLiteral("T"), QStringLiteral("d")});
    dados.acrescentaLinha({9, QStringLiteral("T"), QStringLiteral("e")});
    dados.acrescentaLinha({9, QStringLiteral("f"), QStringLiteral("f")});
    // Worked order: NULL first (d); then n = 9 ordered by r, where "T" (0x54) comes before "f"
    // (0x66) and the tie between b and e keeps insertion order; then n = 10, with c ("F") before a
    // ("T"). "N" finds n without case.
    dados.ordenaPor({QStringLiteral("N"), QStringLiteral("r")});

    QStringList ordem;
    for (dados.primeiro(); !dados.fim(); dados.proximo())
        ordem << dados.texto(u"id");
    QCOMPARE(ordem, (QStringList{"d", "b", "e", "f", "c", "a"}));
}

QTEST_GUILESS_MAIN(TesteEstado)
#include "tst_estado.moc"
