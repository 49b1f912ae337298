/*
 * Checks how packets are read: a sample read cell by cell, the many forms a tolerant reader
 * accepts, which rows RowState keeps, and which malformed packets fail, with which reason, while
 * leaving the dataset as it was. A multi-megabyte blob must read back exactly and be written again
 * unchanged. Packets wrapped as a link reply and fed piece by piece through
 * DecodificacaoAntecipada, with their long Base64 runs decoded early and cut out, must read to the
 * same table or the same error as when read whole. The Base64 group decoder is checked against
 * Qt's decoder for every byte value placed at chosen positions.
 */
#include "Base64.h"
#include "ConjuntoDados.h"
#include "DecodificacaoAntecipada.h"
#include "LeitorPacoteXml.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A packet around the given FIELD elements and ROW elements.
QByteArray pacote(const QByteArray &campos, const QByteArray &linhas)
{
    // Uses the same prolog, spacing and empty PARAMS as the writer, so a packet built here can be
    // compared with what xml() writes.
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + campos
           + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + linhas + "</ROWDATA></DATAPACKET>";
}

// A sample with extra PARAMS attributes, newlines between elements, and a second row with RowState
// 4 (inserted), which is kept.
const QByteArray kExemplo =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n"
    " <FIELD attrname=\"nome\" fieldtype=\"string\" WIDTH=\"30\"/>\n"
    " <FIELD attrname=\"qtd\" fieldtype=\"i4\"/>\n"
    " <FIELD attrname=\"valor\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"12\"/>\n"
    " <FIELD attrname=\"dia\" fieldtype=\"date\"/>\n"
    " <FIELD attrname=\"quando\" fieldtype=\"dateTime\"/>\n"
    " <FIELD attrname=\"anexo\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>\n"
    "</FIELDS><PARAMS LCID=\"1046\" CHANGE_LOG=\"2 0 4\"/></METADATA>\n"
    "<ROWDATA>\n"
    " <ROW nome=\"A &amp; B &quot;x&quot;\" qtd=\"3\" valor=\"1234.50\" dia=\"20240315\" "
    "quando=\"20240315T14:30:05250\" anexo=\"AAEC/w==\"/>\n"
    " <ROW RowState=\"4\" nome=\"linha 2\" qtd=\"-7\" dia=\"20231231\" quando=\"20231231\"/>\n"
    "</ROWDATA></DATAPACKET>";

// `n` random Base64 characters of whole groups, as the writer makes them from random bytes.
QByteArray base64Aleatorio(qsizetype bytes, quint32 semente)
{
    // Fills `bytes` random bytes from the seed and encodes them: 30000 bytes give 40000
    // characters, and a count that is not a multiple of 3 gives '=' padding.
    QByteArray dados(bytes, Qt::Uninitialized);
    QRandomGenerator gerador(semente);
    for (char &b : dados)
        b = char(gerador.bounded(256));
    return dados.toBase64();
}

// Keeps one call's result so that the whole and the cut-down readings can be compared part by
// part.
struct Leitura
{
    bool ok;
    QString erro;
    Tabela tabela;
};

// With no runs given, the packet is read whole.
Leitura le(QByteArrayView pacote, QList<TrechoBase64> trechos = {})
{
    Leitura leitura;
    leitura.ok = LePacoteXml(pacote, &leitura.tabela, &leitura.erro, std::move(trechos));
    return leitura;
}

} // namespace

class TesteLeitura : public QObject
{
    Q_OBJECT

private slots:
    void exemploLidoCampoACampo();
    void leitorTolerante_data();
    void leitorTolerante();
    void linhasPorRowState();
    void pacoteMalformado_data();
    void pacoteMalformado();
    void blobDeMegabytes();
    void base64DecodificadoAoChegar_data();
    void base64DecodificadoAoChegar();
    void gruposBase64AteOPrimeiroCaractereDeFora();
};

void TesteLeitura::exemploLidoCampoACampo()
{
    ConjuntoDados dados;
    QString erro;
    // A NUL byte after the end of the packet is accepted.
    QVERIFY2(dados.carregaXml(kExemplo + '\0', &erro), qPrintable(erro));

    const QList<Campo> esperados = {
        {QStringLiteral("nome"), TipoCampo::Texto, 30, 0},    {QStringLiteral("qtd"), TipoCampo::Inteiro, 0, 0},
        {QStringLiteral("valor"), TipoCampo::Decimal, 12, 2}, {QStringLiteral("dia"), TipoCampo::Data, 0, 0},
        {QStringLiteral("quando"), TipoCampo::DataHora, 0, 0}, {QStringLiteral("anexo"), TipoCampo::Blob, 0, 0},
    };
    QCOMPARE(dados.campos(), esperados);
    QVERIFY(dados.ativo());
    QCOMPARE(dados.quantidadeLinhas(), 2);
    QCOMPARE(dados.linha(), 0);
    QVERIFY(!dados.fim());

    QCOMPARE(dados.texto(u"nome"), QStringLiteral("A & B \"x\""));
    QCOMPARE(dados.texto(u"QTD"), QStringLiteral("3"));
    QCOMPARE(dados.valor(u"qtd"), QVariant(qint64(3)));
    // Decimal 1234.50 is shown with a comma and no trailing zero.
    QCOMPARE(dados.texto(u"valor"), QStringLiteral("1234,5"));
    QCOMPARE(dados.texto(u"dia"), QStringLiteral("15/03/2024"));
    QCOMPARE(dados.texto(u"quando"), QStringLiteral("15/03/2024 14:30:05"));
    // The text drops the 250 ms but the value keeps them.
    QCOMPARE(dados.valor(u"quando").toDateTime().time(), QTime(14, 30, 5, 250));
    QCOMPARE(dados.blob(u"anexo"), QByteArray("\x00\x01\x02\xFF", 4));

    dados.proximo();
    QVERIFY(!dados.fim());
    QCOMPARE(dados.texto(u"nome"), QStringLiteral("linha 2"));
    QCOMPARE(dados.texto(u"qtd"), QStringLiteral("-7"));
    // Attributes missing from the second row read as NULL, shown as an empty text.
    QVERIFY(dados.nulo(u"valor"));
    QCOMPARE(dados.texto(u"valor"), QString());
    QCOMPARE(dados.texto(u"dia"), QStringLiteral("31/12/2023"));
    // A date-time written as a date alone reads as midnight and is shown as the date.
    QCOMPARE(dados.texto(u"quando"), QStringLiteral("31/12/2023"));
    QVERIFY(dados.nulo(u"anexo"));
    QCOMPARE(dados.blob(u"anexo"), QByteArray());
    // An unknown field name gives an empty text.
    QCOMPARE(dados.texto(u"inexistente"), QString());

    dados.proximo();
    QVERIFY(dados.fim());
}

// Each case is a one-row packet, the field to read, and its expected NULL flag and text.
void TesteLeitura::leitorTolerante_data()
{
    QTest::addColumn<QByteArray>("pacote");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("nulo");
    QTest::addColumn<QString>("texto");

    const QByteArray texto = "<FIELD attrname=\"t\" fieldtype=\"string\" WIDTH=\"20\"/>";
    auto comTexto = [&texto](const QByteArray &valor) { return pacote(texto, "<ROW t=\"" + valor + "\"/>"); };
    auto comTipo = [](const QByteArray &tipo, const QByteArray &valor) {
        return pacote("<FIELD attrname=\"v\" fieldtype=\"" + tipo + "\"/>", "<ROW v=\"" + valor + "\"/>");
    };

    // Element names, attribute names and the fieldtype value ("I4") may be in any case, and the
    // PARAMS element may be left out.
    QTest::newRow("nomes em qualquer caixa")
        << QByteArray("<datapacket version=\"2.0\"><metadata><fields><field ATTRNAME=\"Qtd\" FieldType=\"I4\"/>"
                      "</fields></metadata><rowdata><row qTD=\"5\"/></rowdata></datapacket>")
        << "QTD" << false << "5";
    // mid(40) cuts the writer's 38-character prolog and its two spaces, leaving the packet to
    // start at DATAPACKET after a BOM and whitespace.
    QTest::newRow("BOM, sem prólogo, espaços")
        << "\xEF\xBB\xBF \r\n\t" + pacote(texto, "<ROW t=\"x\" />").mid(40) << "t" << false << "x";
    // Bytes after the closing element are ignored.
    QTest::newRow("lixo depois do fim") << pacote(texto, "<ROW t=\"x\"/>") + "\x01<" << "t" << false << "x";
    QTest::newRow("atributo ausente é NULL") << pacote(texto, "<ROW/>") << "t" << true << "";
    QTest::newRow("texto vazio não é NULL") << comTexto("") << "t" << false << "";
    // For typed fields an empty value is NULL, while for a string it is an empty text.
    QTest::newRow("inteiro vazio é NULL") << comTipo("i4", "") << "v" << true << "";
    QTest::newRow("data sem dígitos é NULL") << comTipo("date", " - ") << "v" << true << "";
    QTest::newRow("entidades nomeadas") << comTexto("&lt;&gt;&amp;&quot;&apos;") << "t" << false << "<>&\"'";
    QTest::newRow("referências decimais e hexadecimais")
        << comTexto("&#233;&#xE9;&#Xe9;&#013;&#010;&#009;&#092;") << "t" << false << "éé\u00e9\r\n\t\\";
    QTest::newRow("par de substitutos") << comTexto("&#55357;&#56832;") << "t" << false << "\U0001F600";
    // Unknown entities and references that do not parse, and a lone "&", are kept as written.
    QTest::newRow("entidade desconhecida fica como está") << comTexto("a &b; &#xZZ; c&") << "t" << false << "a &b; &#xZZ; c&";
    // With no encoding declared, each byte is one Latin-1 character, so 0x85 becomes U+0085.
    QTest::newRow("bytes Latin-1") << comTexto("a\xE7\xE3o \x85") << "t" << false << "ação \u0085";
    // mid(39) drops the writer's prolog and one space, so that the declaration in front says
    // UTF-8.
    QTest::newRow("UTF-8 declarado")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + comTexto("a\xC3\xA7\xC3\xA3o").mid(39) << "t" << false
        << "ação";
    QTest::newRow("aspas simples") << pacote(texto, "<ROW t='a\"b'/>") << "t" << false << "a\"b";
    QTest::newRow("fieldname difere de attrname")
        << pacote("<FIELD attrname=\"C_1\" fieldname=\"C 1\" fieldtype=\"i4\"/>", "<ROW C_1=\"9\"/>") << "C 1" << false
        << "9";
    // Unknown elements and attributes are skipped, and a ROW inside CDATA is not a row, so there
    // is exactly one row.
    QTest::newRow("elementos e atributos desconhecidos, comentários")
        << pacote("<!-- x --><FIELD attrname=\"v\" fieldtype=\"i4\" MINVALUE=\"0\" required=\"true\">"
                  "<PARAM Name=\"a\" Value=\"b\" Type=\"c\"/></FIELD><MISC/>",
                  "<ROW v=\"4\" EXTRA=\"1\"><X/></ROW><![CDATA[<ROW v=\"5\"/>]]>")
        << "v" << false << "4";
    // A nested-table field and its nested rows are skipped; only v remains.
    QTest::newRow("campo de tabela aninhada ignorado")
        << pacote("<FIELD attrname=\"det\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"v\" fieldtype=\"i4\"/>"
                  "</FIELDS><PARAMS/></FIELD><FIELD attrname=\"v\" fieldtype=\"i4\"/>",
                  "<ROW v=\"1\"><det><ROWdet v=\"2\"/></det></ROW>")
        << "v" << false << "1";
    // Whitespace inside a Base64 value, including characters given as references, is skipped
    // before decoding.
    QTest::newRow("Base64 com quebras de linha") << comTipo("bin.hex", "5&#013;&#010;2 H\nj") << "v" << false << "çaã";
    QTest::newRow("memo em texto puro")
        << pacote("<FIELD attrname=\"m\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>", "<ROW m=\"linha&#013;&#010;\"/>")
        << "m" << false << "linha\r\n";
    QTest::newRow("data com separadores") << comTipo("date", "2024-03-15") << "v" << false << "15/03/2024";
    QTest::newRow("hora com 2 dígitos de segundos") << comTipo("time", "14:30:05") << "v" << false << "14:30:05";
    QTest::newRow("hora com fração curta") << comTipo("time", "09:05:0725") << "v" << false << "09:05:07";
    QTest::newRow("dateTime com separadores") << comTipo("datetime", "2024-03-15T08:00:00") << "v" << false
                                              << "15/03/2024 08:00:00";
    // The text shows the clock reading as written; the offset does not shift it.
    QTest::newRow("SQLdateTimeOffset") << comTipo("SQLdateTimeOffset", "20240315T08:01:02000-03:00") << "v" << false
                                       << "15/03/2024 08:01:02";
    QTest::newRow("lógico em minúsculas") << comTipo("boolean", "true") << "v" << false << "True";
    // A boolean is accepted from its initial letter alone.
    QTest::newRow("lógico pela inicial") << comTipo("boolean", "F") << "v" << false << "False";
    QTest::newRow("real com expoente") << comTipo("r8", "1.5e+3") << "v" << false << "1500";
    QTest::newRow("real pequeno") << comTipo("r8", "-0.00001") << "v" << false << "-1E-5";
    // An i8 above 2^53 keeps every digit.
    QTest::newRow("i8 grande") << comTipo("i8", "9007199254740993") << "v" << false << "9007199254740993";
    // An unknown field type is read as text.
    QTest::newRow("tipo desconhecido lido como texto") << comTipo("xyz", "abc") << "v" << false << "abc";
}

void TesteLeitura::leitorTolerante()
{
    QFETCH(QByteArray, pacote);
    QFETCH(QString, campo);
    QFETCH(bool, nulo);
    QFETCH(QString, texto);

    ConjuntoDados dados;
    QString erro;
    QVERIFY2(dados.carregaXml(pacote, &erro), qPrintable(erro));
    QCOMPARE(dados.quantidadeLinhas(), 1);
    QCOMPARE(dados.nulo(campo), nulo);
    QCOMPARE(dados.texto(campo), texto);
}

void TesteLeitura::linhasPorRowState()
{
    // Superseded originals (1) and deleted rows (2) are not current data; inserted (4),
    // modified (8) and rows with changed details (64) are.
    ConjuntoDados dados;
    // RowState is matched without case. Worked result: 72 (64 + 8) is kept while 9 (8 + 1) is
    // dropped, so the original bit decides; rows 2 (1) and 4 (2) are dropped too, leaving 1, 3, 5
    // and 6.
    QVERIFY(dados.carregaXml(pacote("<FIELD attrname=\"n\" fieldtype=\"i4\"/>",
                                    "<ROW n=\"1\"/><ROW RowState=\"1\" n=\"2\"/><ROW rowstate=\"8\" n=\"3\"/>"
                                    "<ROW RowState=\"2\" n=\"4\"/><ROW RowState=\"4\" n=\"5\"/>"
                                    "<ROW RowState=\"72\" n=\"6\"/><ROW RowState=\"9\" n=\"7\"/>")));
    QStringList lidos;
    for (dados.primeiro(); !dados.fim(); dados.proximo())
        lidos << dados.texto(u"n");
    QCOMPARE(lidos, QStringList({"1", "3", "5", "6"}));
}

// Each case is a broken packet and a piece of text its error message must contain.
void TesteLeitura::pacoteMalformado_data()
{
    QTest::addColumn<QByteArray>("pacote");
    QTest::addColumn<QString>("motivo");

    const QByteArray campo = "<FIELD attrname=\"v\" fieldtype=\"i4\"/>";
    const QByteArray bom = pacote(campo, "<ROW v=\"1\"/>");
    QTest::newRow("vazio") << QByteArray() << "DATAPACKET";
    QTest::newRow("lixo") << QByteArray("\x01\x02 qualquer coisa \xFF") << "DATAPACKET";
    QTest::newRow("outra raiz") << QByteArray("<html><body/></html>") << "html";
    QTest::newRow("sem METADATA") << QByteArray("<DATAPACKET Version=\"2.0\"></DATAPACKET>") << "METADATA";
    QTest::newRow("sem FIELDS") << QByteArray("<DATAPACKET><METADATA><PARAMS/></METADATA><ROWDATA/></DATAPACKET>")
                                << "FIELDS";
    QTest::newRow("ROW antes de FIELDS")
        << QByteArray("<DATAPACKET><ROWDATA><ROW v=\"1\"/></ROWDATA><METADATA><FIELDS>" + campo
                      + "</FIELDS></METADATA></DATAPACKET>")
        << "ROWDATA";
    // Cuts the 13 characters of "</DATAPACKET>".
    QTest::newRow("sem fim do pacote") << bom.left(bom.size() - 13) << "DATAPACKET";
    // Cuts the packet right after "<ROW", inside a tag; the message gives a position.
    QTest::newRow("marca não terminada") << bom.left(bom.indexOf("<ROW ") + 4) << "posição";
    QTest::newRow("valor sem fim") << pacote(campo, "<ROW v=\"1/>") << "sem fim";
    QTest::newRow("valor sem aspas") << pacote(campo, "<ROW v=1/>") << "aspas";
    QTest::newRow("marcas trocadas")
        << QByteArray("<DATAPACKET><METADATA><FIELDS>" + campo + "</METADATA></FIELDS></DATAPACKET>") << "METADATA";
    // Value errors name the field they occur in.
    QTest::newRow("Base64 inválido")
        << pacote("<FIELD attrname=\"b\" fieldtype=\"bin.hex\"/>", "<ROW b=\"AA*C\"/>") << "campo b";
    QTest::newRow("inteiro inválido") << pacote(campo, "<ROW v=\"12x\"/>") << "campo v";
    QTest::newRow("data inválida")
        << pacote("<FIELD attrname=\"d\" fieldtype=\"date\"/>", "<ROW d=\"20241345\"/>") << "campo d";
    QTest::newRow("hora inválida")
        << pacote("<FIELD attrname=\"h\" fieldtype=\"time\"/>", "<ROW h=\"25:00:00000\"/>") << "campo h";
    QTest::newRow("lógico inválido")
        << pacote("<FIELD attrname=\"l\" fieldtype=\"boolean\"/>", "<ROW l=\"x\"/>") << "campo l";
    QTest::newRow("RowState inválido") << pacote(campo, "<ROW RowState=\"x\" v=\"1\"/>") << "RowState";
    QTest::newRow("campo sem nome") << pacote("<FIELD fieldtype=\"i4\"/>", "") << "attrname";
    QTest::newRow("campo sem tipo") << pacote("<FIELD attrname=\"v\"/>", "") << "fieldtype";
    // The second name differs only in case, which counts as the same name.
    QTest::newRow("campo repetido") << pacote(campo + "<FIELD attrname=\"V\" fieldtype=\"string\"/>", "")
                                    << "repetido";
    QTest::newRow("comentário sem fim") << QByteArray("<DATAPACKET><!-- ...") << "comentário";
}

// The dataset is loaded and moved to row 1 first, so that a failed load can be seen to leave its
// packet, its open state and its cursor alone.
void TesteLeitura::pacoteMalformado()
{
    QFETCH(QByteArray, pacote);
    QFETCH(QString, motivo);

    ConjuntoDados dados;
    QVERIFY(dados.carregaXml(kExemplo));
    dados.proximo();
    const QByteArray antes = dados.xml();

    QString erro;
    QVERIFY(!dados.carregaXml(pacote, &erro));
    QVERIFY2(erro.contains(motivo), qPrintable(erro));
    QCOMPARE(dados.xml(), antes);
    QVERIFY(dados.ativo());
    QCOMPARE(dados.linha(), 1);
    QCOMPARE(dados.texto(u"nome"), QStringLiteral("linha 2"));
}

void TesteLeitura::blobDeMegabytes()
{
    // Six MiB of seeded random bytes; fillRange fills them as size / 4 32-bit words.
    QByteArray bytes(6 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gerador(20240315);
    gerador.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    // The trailing 'x' comes after the end of the packet, so it is ignored on reading and cut off
    // before comparing with the written packet.
    const QByteArray packet = pacote("<FIELD attrname=\"Arquivo\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>",
                                     "<ROW Arquivo=\"" + bytes.toBase64() + "\"/>") + 'x';

    ConjuntoDados dados;
    QString erro;
    QVERIFY2(dados.carregaXml(packet, &erro), qPrintable(erro));
    QVERIFY(dados.blob(u"arquivo") == bytes);
    QVERIFY(dados.xml() == packet.chopped(1));
}

// compacta says whether the early decoding must shrink the text below half of the reply.
void TesteLeitura::base64DecodificadoAoChegar_data()
{
    QTest::addColumn<QByteArray>("pacote");
    QTest::addColumn<bool>("compacta");

    const QByteArray blob = "<FIELD attrname=\"b\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>";
    const QByteArray texto = "<FIELD attrname=\"t\" fieldtype=\"string\"/>";
    const QByteArray longo = base64Aleatorio(30000, 1);
    // 30000 random bytes make one run of 40000 Base64 characters.
    QTest::newRow("programa") << pacote(blob, "<ROW b=\"" + longo + "\"/>") << true;
    // 30002 and 30001 bytes end in one and two '=' respectively, so resto is the count of padding
    // characters.
    for (int resto : {1, 2})
        QTest::addRow("com %d de preenchimento", resto) << pacote(blob, "<ROW b=\"" + base64Aleatorio(30000 + 3 - resto, 2) + "\"/>") << true;
    QTest::newRow("dois programas, aspas simples")
        << pacote(blob + texto, "<ROW t=\"a\" b='" + longo + "'/><ROW b=\"" + base64Aleatorio(40000, 3) + "\" t=\"b\"/>") << true;
    // A long run in a deleted row.
    QTest::newRow("linha apagada") << pacote(blob, "<ROW RowState=\"2\" b=\"" + longo + "\"/><ROW b=\"AAAA\"/>") << true;
    QTest::newRow("quebra de linha no meio") << pacote(blob, "<ROW b=\"" + longo.left(24000) + "\r\n" + longo.mid(24000) + "\"/>") << true;
    QTest::newRow("entidade no meio") << pacote(blob, "<ROW b=\"" + longo.left(24000) + "&#010;" + longo.mid(24000) + "\"/>") << true;
    // These runs are not blob values (letters in a string, an unknown attribute, a comment, part
    // of another value), yet any cutting must not change what is read.
    QTest::newRow("texto longo de letras") << pacote(texto, "<ROW t=\"" + QByteArray(40000, 'x') + "\"/>") << true;
    QTest::newRow("atributo desconhecido") << pacote(blob, "<ROW z=\"" + longo + "\" b=\"AAAA\"/>") << true;
    QTest::newRow("num comentario") << pacote(blob, "<!-- a=\"" + longo + "\" --><ROW b=\"AAAA\"/>") << true;
    QTest::newRow("no meio de outro valor") << pacote(texto, "<ROW t=\"x='" + longo + "\"/>") << true;
    // Extra characters that break the padding must give the same error either way.
    QTest::newRow("preenchimento errado") << pacote(blob, "<ROW b=\"" + longo + "A=\"/>") << true;
    QTest::newRow("pacote quebrado depois") << pacote(blob, "<ROW b=\"" + longo + "\"/><ROW b=\"AAAA\" x=1/>") << true;
    QTest::newRow("sem aspa de fim") << pacote(blob, "<ROW b=\"" + longo) << true;
    // A run of 1000 characters is too short for the text to shrink below half.
    QTest::newRow("curto demais") << pacote(blob, "<ROW b=\"" + longo.left(1000) + "\"/>") << false;
}

void TesteLeitura::base64DecodificadoAoChegar()
{
    // The link's form of a packet: its reply text arrives piece by piece, and the long Base64
    // runs are decoded and taken out as it does. Read with the runs, the packet gives exactly what
    // it gives whole: the same table, or the same error.
    QFETCH(QByteArray, pacote);
    QFETCH(bool, compacta);
    const QByteArray resposta = "SC" + pacote + "G_V_P";
    // Seeding with the reply's size makes the piece sizes repeat for each data row.
    QRandomGenerator gerador(quint32(resposta.size()));
    QByteArray texto;
    // Sized by the whole reply; pieces are added to texto and compacta may cut runs out of it
    // after each piece.
    DecodificacaoAntecipada antecipacao(resposta.size());
    for (qsizetype i = 0; i < resposta.size();) {
        // Each piece is 1 to 5000 bytes, cut at random points, even inside a run or a reference.
        const qsizetype pedaco = qMin(resposta.size() - i, qsizetype(1 + gerador.bounded(5000)));
        texto += resposta.sliced(i, pedaco);
        antecipacao.compacta(texto);
        i += pedaco;
    }
    // Only the cases marked compacta must end at less than half the reply's size.
    QCOMPARE(texto.size() < resposta.size() / 2, compacta);

    const Leitura inteiro = le(QByteArrayView(resposta).sliced(2, resposta.size() - 6));
    // trechos describes the runs taken out of texto, so that the reader can put their bytes back
    // where they were.
    const Leitura compactado = le(QByteArrayView(texto).sliced(2, texto.size() - 6), antecipacao.trechos(texto));
    QCOMPARE(compactado.ok, inteiro.ok);
    QCOMPARE(compactado.erro, inteiro.erro);
    QCOMPARE(compactado.tabela.campos, inteiro.tabela.campos);
    QVERIFY(compactado.tabela.linhas == inteiro.tabela.linhas);
}

void TesteLeitura::gruposBase64AteOPrimeiroCaractereDeFora()
{
    // Every byte value at positions that fall in the wide steps, in the blocks after them and in
    // the last groups: decoding stops at the group that holds a character outside the alphabet,
    // and what comes before it is exactly what Qt decodes.
    const QByteArray texto = base64Aleatorio(3 * 40, 9);
    // Qt's decoding of the untouched text is the reference for the final check.
    const QByteArray bytes = QByteArray::fromBase64(texto);
    const QByteArray alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Positions past the 4 * grupos characters in use are skipped.
    for (qsizetype grupos : {1, 11, 12, 19, 40}) {
        for (qsizetype posicao : {0, 5, 31, 32, 43, 63, 64, 100, 159}) {
            if (posicao >= 4 * grupos)
                continue;
            for (int c = 0; c < 256; ++c) {
                QByteArray alterado = texto.first(4 * grupos);
                alterado[posicao] = char(c);
                // Worked case: a character outside the alphabet at position 43 leaves 43 / 4 = 10
                // whole groups; '=' is not in the alphabet, so it also stops decoding there.
                const qsizetype esperado = alfabeto.contains(char(c)) ? grupos : posicao / 4;
                QByteArray saida(3 * grupos, '\0');
                // DecodificaGruposBase64 writes up to 3 bytes per group and returns the groups
                // decoded; GruposBase64 must count the same number without writing.
                const qsizetype decodificados = DecodificaGruposBase64(alterado.constData(), grupos, saida.data());
                QCOMPARE(decodificados, esperado);
                QCOMPARE(GruposBase64(alterado.constData(), grupos), esperado);
                // The bytes written for the decoded groups must match Qt's decoding of those same
                // characters.
                QCOMPARE(saida.first(3 * decodificados), QByteArray::fromBase64(alterado.first(4 * decodificados)));
            }
        }
    }
    // Unchanged, all 40 groups decode to the 120 random bytes.
    QByteArray todos(bytes.size(), '\0');
    QCOMPARE(DecodificaGruposBase64(texto.constData(), 40, todos.data()), 40);
    QCOMPARE(todos, bytes);
}

QTEST_GUILESS_MAIN(TesteLeitura)
#include "tst_leitura.moc"
