/*
 * Checks what a dataset writes, as an XML packet and in its binary form, against exact bytes, and
 * checks that those bytes read back to the same dataset. The row-by-row writer EscritorPacoteXml
 * is fed the same fields and rows as a ConjuntoDados, and its concluded packet must equal the
 * dataset's xml() byte for byte. Round-trip tests write a packet, load it with carregaXml and
 * compare fields, NULL flags and values cell by cell, then write again. The binary tests compare
 * binario() against fixed byte images or their tails, and read the row offset from the header.
 */
#include "ConjuntoDados.h"
#include "EscritorPacoteXml.h"

#include <QDateTime>
#include <QTest>

namespace {

// One field per data type, shared by several tests, so the column order in the expected packets
// below follows this list; Texto has width 60 and Decimal width 12 with scale 2.
QList<Campo> camposDeTodosOsTipos()
{
    return {
        {QStringLiteral("nome"), TipoCampo::Texto, 60, 0},   {QStringLiteral("qtd"), TipoCampo::Inteiro, 0, 0},
        {QStringLiteral("valor"), TipoCampo::Decimal, 12, 2}, {QStringLiteral("anexo"), TipoCampo::Blob, 0, 0},
        {QStringLiteral("obs"), TipoCampo::Memo, 0, 0},      {QStringLiteral("ok"), TipoCampo::Logico, 0, 0},
        {QStringLiteral("dia"), TipoCampo::Data, 0, 0},      {QStringLiteral("hora"), TipoCampo::Hora, 0, 0},
        {QStringLiteral("quando"), TipoCampo::DataHora, 0, 0}, {QStringLiteral("taxa"), TipoCampo::Real, 0, 0},
    };
}

// DataHora values are built in UTC so the expected packets and comparisons do not depend on the
// machine's time zone.
QDateTime momento(QDate data, QTime hora)
{
    return QDateTime(data, hora, Qt::UTC);
}

} // namespace

class TesteEscrita : public QObject
{
    Q_OBJECT

private slots:
    void formaDoEscritorNativo();
    void escritorLinhaALinha_data();
    void escritorLinhaALinha();
    void idaEVoltaDeTodosOsTipos();
    void nomesQueXmlNaoAceita();
    void binarioDoExemplo();
    void binarioDosDemaisTipos();
    void binarioAlargaTextoMaiorQueALargura();
};

// Pins the whole packet: the prolog followed by two spaces, one FIELD per field, an empty PARAMS,
// then one ROW per row.
void TesteEscrita::formaDoEscritorNativo()
{
    ConjuntoDados dados;
    dados.defineCampos(camposDeTodosOsTipos());
    dados.acrescentaLinha({QStringLiteral("A & B"), 3, 1234.5, QByteArray("\x00\x01\x02\xFF", 4),
                           QStringLiteral("l1\r\nl2"), true, QDate(2024, 3, 15), QTime(14, 30, 5, 250),
                           momento(QDate(2024, 3, 15), QTime(14, 30, 5, 250)), 0.1});
    // An empty QString for a Texto field is written as nome="" while the empty QVariants are left
    // out as attributes, and a DataHora at midnight is written as the date alone ("20231231").
    dados.acrescentaLinha({QString(), {}, {}, {}, {}, {}, {}, {}, momento(QDate(2023, 12, 31), QTime(0, 0))});

    // Worked values in the first row: 1234.5 in a Decimal of scale 2 becomes "1234.50", the blob
    // becomes Base64, CR LF in the memo become &#013;&#010;, true becomes TRUE, and 250 ms are
    // appended to the seconds with no separator ("14:30:05250").
    QCOMPARE(dados.xml(),
             QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                        "<FIELD attrname=\"nome\" fieldtype=\"string\" WIDTH=\"60\"/>"
                        "<FIELD attrname=\"qtd\" fieldtype=\"i4\"/>"
                        "<FIELD attrname=\"valor\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"12\"/>"
                        "<FIELD attrname=\"anexo\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
                        "<FIELD attrname=\"obs\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                        "<FIELD attrname=\"ok\" fieldtype=\"boolean\"/>"
                        "<FIELD attrname=\"dia\" fieldtype=\"date\"/>"
                        "<FIELD attrname=\"hora\" fieldtype=\"time\"/>"
                        "<FIELD attrname=\"quando\" fieldtype=\"dateTime\"/>"
                        "<FIELD attrname=\"taxa\" fieldtype=\"r8\"/>"
                        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                        "<ROW nome=\"A &amp; B\" qtd=\"3\" valor=\"1234.50\" anexo=\"AAEC/w==\" obs=\"l1&#013;&#010;l2\" "
                        "ok=\"TRUE\" dia=\"20240315\" hora=\"14:30:05250\" quando=\"20240315T14:30:05250\" taxa=\"0.1\"/>"
                        "<ROW nome=\"\" quando=\"20231231\"/>"
                        "</ROWDATA></DATAPACKET>"));
}

// Each row lists the fields and the rows fed both to the dataset and to the writer.
void TesteEscrita::escritorLinhaALinha_data()
{
    QTest::addColumn<QList<Campo>>("campos");
    QTest::addColumn<QList<QVariantList>>("linhas");

    const QDateTime quando = momento(QDate(2024, 3, 15), QTime(14, 30, 5, 250));
    // The second row sets only nome (empty text) and quando, so the other columns are NULL.
    QTest::newRow("todos os tipos") << camposDeTodosOsTipos()
                                    << QList<QVariantList>{{QStringLiteral("A & B"), 3, 1234.5, QByteArray("\x00\xFF", 2),
                                                            QStringLiteral("l1\r\nl2"), true, QDate(2024, 3, 15),
                                                            QTime(14, 30, 5, 250), quando, 0.1},
                                                           {QString(), {}, {}, {}, {}, {}, {}, {}, quando}};
    // Values the dataset converts to the field's type (a number's text, an int for a double), a
    // short row, and texts beyond Latin-1.
    QTest::newRow("valores convertidos") << camposDeTodosOsTipos()
                                         << QList<QVariantList>{{42, QStringLiteral("17"), 3, {}, QStringLiteral("Ω ç")},
                                                                {QStringLiteral("x")}};
    // An Inteiro wider than 32 bits after the first rows turns the whole column into "i8".
    const QList<Campo> inteiros{{QStringLiteral("n"), TipoCampo::Inteiro, 0, 0}, {QStringLiteral("m"), TipoCampo::Inteiro, 0, 0}};
    // The third row's 2^40 exceeds 32 bits only after two rows have been added, so the header can
    // only be settled once every row has been seen.
    QTest::newRow("inteiro largo no fim") << inteiros
                                          << QList<QVariantList>{{1, 2}, {3, 4}, {qint64(1) << 40, 5}};
    // With no rows the writer must still give the same header and an empty ROWDATA as the dataset.
    QTest::newRow("sem linhas") << inteiros << QList<QVariantList>{};
    // Names an XML attribute cannot carry, made unique.
    QTest::newRow("nomes") << QList<Campo>{{QStringLiteral("a b"), TipoCampo::Texto, 5, 0}, {QStringLiteral("a_b"), TipoCampo::Texto, 5, 0},
                                           {QStringLiteral("RowState"), TipoCampo::Texto, 5, 0}}
                           << QList<QVariantList>{{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}};
}

// Rows go to the dataset and to the writer in the same order; conclui returns the finished packet,
// which must equal what the dataset writes for the same rows.
void TesteEscrita::escritorLinhaALinha()
{
    QFETCH(QList<Campo>, campos);
    QFETCH(QList<QVariantList>, linhas);
    ConjuntoDados dados;
    dados.defineCampos(campos);
    EscritorPacoteXml escritor(campos);
    for (const QVariantList &linha : linhas) {
        dados.acrescentaLinha(linha);
        escritor.acrescentaLinha(linha);
    }
    // The writer counts every row added, including short ones.
    QCOMPARE(escritor.quantidadeLinhas(), linhas.size());
    QCOMPARE(escritor.conclui(), dados.xml());
    // The same fields once more, the header now kept from the packet before.
    EscritorPacoteXml outra(campos);
    for (const QVariantList &linha : linhas)
        outra.acrescentaLinha(linha);
    QCOMPARE(outra.conclui(), dados.xml());
}

// Writes a dataset with awkward values, checks the text form of the packet, loads it and checks
// cell by cell that nothing changed, then writes it again.
void TesteEscrita::idaEVoltaDeTodosOsTipos()
{
    // Mixes Latin-1 letters, C1 controls (U+0085, U+0096), a no-break space, characters beyond
    // Latin-1, a character outside the BMP, control characters and every character XML escapes.
    const QString dificil = QStringLiteral("ação \u0085\u0096\u00A0 € Ω \U0001F600 \r\n\t \"'<>&\\ fim");
    // The blob holds each byte value from 0 to 255 once.
    QByteArray todosOsBytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        todosOsBytes[i] = char(i);

    ConjuntoDados original;
    original.defineCampos(camposDeTodosOsTipos());
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the value must not pass through
    // a double; it is also wider than 32 bits. Dates 0001-01-01 and 9999-12-31 are the ends of the
    // range.
    original.acrescentaLinha({dificil, Q_INT64_C(9007199254740993), -1234.56, todosOsBytes,
                              QStringLiteral("memo ç\r\nlinha\t€ \u0081"), false, QDate(1, 1, 1), QTime(23, 59, 59, 999),
                              momento(QDate(2024, 2, 29), QTime(0, 0, 0, 1)), -1.5e20});
    // A row with every column NULL.
    original.acrescentaLinha({});
    // Empty text and an empty byte array, which must come back as empty and not as NULL.
    original.acrescentaLinha({QString(""), -5, 0.0, QByteArray(""), QString(""), true, QDate(9999, 12, 31),
                              QTime(0, 0), momento(QDate(2000, 1, 1), QTime(0, 0)), 1e-300});

    // No byte from 0x80 to 0x9F may appear raw: the packet is Latin-1, and those characters, like
    // any beyond Latin-1, become character references.
    const QByteArray xml = original.xml();
    for (char byte : xml) {
        const auto b = static_cast<unsigned char>(byte);
        QVERIFY2(b < 0x80 || b >= 0xA0, qPrintable(QString::number(b, 16)));
    }
    // Latin-1 letters and the no-break space stay raw bytes; U+0085 becomes &#133;, the character
    // outside the BMP becomes one reference (&#128512;) and not a surrogate pair, control
    // characters get three-digit references, and the backslash is also written as a reference.
    QVERIFY(xml.contains("a\xE7\xE3o &#133;&#150;\xA0 &#8364; &#937; &#128512; &#013;&#010;&#009; &quot;&apos;&lt;&gt;&amp;&#092; fim"));
    // The 2^53 + 1 value makes the integer column "i8".
    QVERIFY(xml.contains("fieldtype=\"i8\""));

    ConjuntoDados lido;
    QString erro;
    QVERIFY2(lido.carregaXml(xml, &erro), qPrintable(erro));
    QCOMPARE(lido.campos(), original.campos());
    QCOMPARE(lido.quantidadeLinhas(), original.quantidadeLinhas());
    // Both cursors move together; only the original's end is tested because the row counts were
    // already compared.
    for (original.primeiro(), lido.primeiro(); !original.fim(); original.proximo(), lido.proximo()) {
        for (const Campo &campo : original.campos()) {
            QCOMPARE(lido.nulo(campo.nome), original.nulo(campo.nome));
            QCOMPARE(lido.valor(campo.nome), original.valor(campo.nome));
        }
    }
    // Writing the dataset that was read gives the first packet byte for byte.
    QCOMPARE(lido.xml(), xml);
}

void TesteEscrita::nomesQueXmlNaoAceita()
{
    // Names become attribute names: characters XML cannot take turn into "_", clashes get a
    // suffix, and the original name travels in fieldname.
    ConjuntoDados original;
    // "RowState" clashes with the attribute the reader takes as the row state, and "x=\"1\"" holds
    // characters an attribute name cannot carry.
    original.defineCampos({{QStringLiteral("valor total"), TipoCampo::Inteiro, 0, 0},
                           {QStringLiteral("valor_total"), TipoCampo::Inteiro, 0, 0},
                           {QStringLiteral("RowState"), TipoCampo::Inteiro, 0, 0},
                           {QStringLiteral("x=\"1\""), TipoCampo::Inteiro, 0, 0}});
    original.acrescentaLinha({1, 2, 3, 4});

    ConjuntoDados lido;
    QString erro;
    QVERIFY2(lido.carregaXml(original.xml(), &erro), qPrintable(erro));
    // Comparing the field lists compares names too, so every original name must come back from
    // fieldname.
    QCOMPARE(lido.campos(), original.campos());
    QCOMPARE(lido.texto(u"valor total"), QStringLiteral("1"));
    QCOMPARE(lido.texto(u"valor_total"), QStringLiteral("2"));
    QCOMPARE(lido.texto(u"RowState"), QStringLiteral("3"));
    QCOMPARE(lido.texto(u"x=\"1\""), QStringLiteral("4"));
}

// Compares binario() for two integer-and-text rows against a fixed 102-byte image.
void TesteEscrita::binarioDoExemplo()
{
    ConjuntoDados links;
    links.defineCampos({{QStringLiteral("prioridade"), TipoCampo::Inteiro, 0, 0},
                        {QStringLiteral("ip"), TipoCampo::Texto, 50, 0}});
    links.acrescentaLinha({1, QStringLiteral("10.0.0.1")});
    links.acrescentaLinha({2, QStringLiteral("192.168.1.20")});

    const QByteArray esperado = QByteArray::fromHex(
        "96 19 E0 BD 01 00 00 00 18 00 00 00 02 00 02 00"
        "00 00 03 00 00 00 44 00 0A 70 72 69 6F 72 69 64"
        "61 64 65 04 00 01 00 00 00 00 00 02 69 70 01 00"
        "49 00 00 00 01 00 05 57 49 44 54 48 02 00 02 00"
        "32 00 00 00 00 00 01 00 00 00 08 31 30 2E 30 2E"
        "30 2E 31 00 00 02 00 00 00 0C 31 39 32 2E 31 36"
        "38 2E 31 2E 32 30");
    // Guards the hex literal itself, so that a slip in typing it shows up as a size mismatch.
    QCOMPARE(esperado.size(), 102);
    // Comparing hex text with spaces makes a failing QCOMPARE show which byte differs.
    QCOMPARE(links.binario().toHex(' '), esperado.toHex(' '));
}

void TesteEscrita::binarioDosDemaisTipos()
{
    ConjuntoDados dados;
    dados.defineCampos({{QStringLiteral("dia"), TipoCampo::Data, 0, 0},
                        {QStringLiteral("hora"), TipoCampo::Hora, 0, 0},
                        {QStringLiteral("quando"), TipoCampo::DataHora, 0, 0},
                        {QStringLiteral("ok"), TipoCampo::Logico, 0, 0},
                        {QStringLiteral("taxa"), TipoCampo::Real, 0, 0},
                        {QStringLiteral("valor"), TipoCampo::Decimal, 10, 2},
                        {QStringLiteral("nome"), TipoCampo::Texto, 10, 0},
                        {QStringLiteral("obs"), TipoCampo::Memo, 0, 0},
                        {QStringLiteral("anexo"), TipoCampo::Blob, 0, 0}});
    // Counting from 0, the NULL passed as {} falls on nome, which is column 6.
    dados.acrescentaLinha({QDate(2024, 3, 15), QTime(14, 30, 5, 250), momento(QDate(2024, 3, 15), QTime(14, 30, 5, 250)),
                           true, 1.5, -12.34, {}, QStringLiteral("ç"), QByteArray("\x00\xFF", 2)});

    // Status, NULL bits (column 6 is NULL), then the values: day number from 0001-01-01 = 1,
    // milliseconds of the day, milliseconds on the day scale as a double, a 2-byte boolean, a
    // double, a 34-byte BCD, and the memo and blob with 4-byte lengths.
    const QByteArray linha = QByteArray::fromHex(
        "00 00 10 00 90 46 0b 00 c2 96 1c 03 00 61 2b ec ac 08 cd 42 01 00 00 00 00 00 00 00 f8 3f 04 82 12 34"
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "01 00 00 00 e7 02 00 00 00 00 ff");
    const QByteArray binario = dados.binario();
    // The row is the last thing in the image, so its bytes are compared as the tail of binario().
    QCOMPARE(binario.right(linha.size()).toHex(' '), linha.toHex(' '));
    // Bytes 22 and 23 of the header, read as a little-endian 16-bit number, give the offset where
    // the rows start.
    const quint16 inicioDasLinhas = quint8(binario[22]) | quint8(binario[23]) << 8;
    // From that offset to the end there is exactly this one row and nothing after it.
    QCOMPARE(binario.size() - inicioDasLinhas, linha.size());
}

void TesteEscrita::binarioAlargaTextoMaiorQueALargura()
{
    // A value longer than the declared width would overrun the reader's field: the column gets
    // the width of its longest value, here past 255 and so with a 2-byte length prefix.
    ConjuntoDados dados;
    // The declared width is 3, far below the 300 characters written below.
    dados.defineCampos({{QStringLiteral("t"), TipoCampo::Texto, 3, 0}});
    dados.acrescentaLinha({QString(300, u'x')});

    const QByteArray binario = dados.binario();
    // Takes the 22 bytes from offset 24 (2 + 4 + 2 + 2 + 1 + 5 + 4 + 2), which must describe
    // column t with its widened width.
    QCOMPARE(binario.mid(24, 2 + 4 + 2 + 2 + 1 + 5 + 4 + 2).toHex(' '),
             QByteArray::fromHex("01 74 02 00 49 00 00 00 01 00 05 57 49 44 54 48 02 00 02 00 2C 01").toHex(' '));
    // The value is written whole, after its two-byte length.
    QVERIFY(binario.endsWith(QByteArray::fromHex("2C 01") + QByteArray(300, 'x')));
}

QTEST_GUILESS_MAIN(TesteEscrita)
#include "tst_escrita.moc"
