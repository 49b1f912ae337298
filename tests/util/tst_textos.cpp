// Text helpers, the general number format and the 8-bit code page.

#include "PaginaCodigo.h"
#include "Textos.h"

#include <QSet>
#include <QTest>
#include <QTimer>

class TesteTextos : public QObject
{
    Q_OBJECT

private slots:
    void preenche_data();
    void preenche();
    void soDigitos_data();
    void soDigitos();
    void digitosParaNumero_data();
    void digitosParaNumero();
    void textoParaInteiro_data();
    void textoParaInteiro();
    void textoParaNumero_data();
    void textoParaNumero();
    void apara_data();
    void apara();
    void textoParaLogico_data();
    void textoParaLogico();
    void textoParaNumeroComparaVersoes();
    void aguardaRodaAoMenosUmaVez_data();
    void aguardaRodaAoMenosUmaVez();
    void formatoGeral_data();
    void formatoGeral();
    void dataHoraTexto_data();
    void dataHoraTexto();

    void paginaCodigoIdaEVoltaDosBytes();
    void paginaCodigoBytesIndefinidos_data();
    void paginaCodigoBytesIndefinidos();
    void paginaCodigoCaracteres_data();
    void paginaCodigoCaracteres();
};

void TesteTextos::preenche_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("enchimento");
    QTest::addColumn<bool>("aDireita");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("espacos a esquerda") << "4890" << " " << false << 11 << "       4890";
    QTest::newRow("zeros a esquerda") << "4890" << "0" << false << 10 << "0000004890";
    // Text longer than the width keeps its first largura characters whichever side the fill goes
    // on: twelve characters cut to ten give 1234567890 both ways.
    QTest::newRow("longo demais a esquerda") << "123456789012" << " " << false << 10 << "1234567890";
    QTest::newRow("longo demais a direita") << "123456789012" << " " << true << 10 << "1234567890";
    QTest::newRow("a direita") << "XY" << " " << true << 4 << "XY  ";
    QTest::newRow("largura exata") << "XY" << "0" << false << 2 << "XY";
    QTest::newRow("texto vazio") << "" << "0" << false << 3 << "000";
    // A width of zero or less always gives an empty result.
    QTest::newRow("largura zero") << "XY" << "0" << false << 0 << "";
    QTest::newRow("largura negativa") << "XY" << "0" << false << -1 << "";
    // A fill of several characters is repeated whole, and the cut can reach into the text.
    QTest::newRow("enchimento longo a esquerda") << "7" << "ab" << false << 4 << "abab";
    QTest::newRow("enchimento longo a direita") << "7" << "ab" << true << 4 << "7aba";
    // An empty fill cannot grow the text, so a text shorter than the width comes back as it is.
    QTest::newRow("enchimento vazio") << "7" << "" << false << 4 << "7";
}

void TesteTextos::preenche()
{
    QFETCH(QString, texto);
    QFETCH(QString, enchimento);
    QFETCH(bool, aDireita);
    QFETCH(int, largura);
    QFETCH(QString, esperado);
    QCOMPARE(Preenche(texto, enchimento, aDireita, largura), esperado);
}

void TesteTextos::soDigitos_data()
{
    QTest::addColumn<bool>("manterZeros");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("permiteVazio");
    QTest::addColumn<QString>("esperado");

    // Only ASCII digits are kept. Leading zeros go unless manterZeros is set. When nothing is left
    // the result is "0", or "" if permiteVazio is set.
    QTest::newRow("zeros a esquerda") << false << "000123" << false << "123";
    QTest::newRow("telefone") << false << "(11) 3456-0789" << false << "1134560789";
    QTest::newRow("mantendo zeros") << true << "0,50" << false << "050";
    QTest::newRow("sem digitos") << false << "abc" << false << "0";
    QTest::newRow("sem digitos, vazio permitido") << false << "abc" << true << "";
    QTest::newRow("so zeros") << false << "0000" << false << "0";
    QTest::newRow("so zeros, vazio permitido") << false << "0000" << true << "";
    // The Arabic-Indic one and the fullwidth two are not counted as digits; only the ASCII 3
    // remains.
    QTest::newRow("digitos de outras escritas") << false << QString::fromUtf16(u"\u0661\uFF12 3") << false << "3";
}

void TesteTextos::soDigitos()
{
    QFETCH(bool, manterZeros);
    QFETCH(QString, texto);
    QFETCH(bool, permiteVazio);
    QFETCH(QString, esperado);
    QCOMPARE(SoDigitos(manterZeros, texto, permiteVazio), esperado);
}

void TesteTextos::digitosParaNumero_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("esperado");

    // Every ASCII digit is read as part of a single integer and everything else is skipped, the
    // decimal comma included: "5,787" gives 5787.
    QTest::newRow("digitos espalhados") << "a1b2-c3" << 123.0;
    QTest::newRow("zeros a esquerda") << "0012" << 12.0;
    QTest::newRow("sem digitos") << "x,y" << 0.0;
    QTest::newRow("vazio") << "" << 0.0;
    QTest::newRow("decimal perde a virgula") << "5,787" << 5787.0;
}

void TesteTextos::digitosParaNumero()
{
    QFETCH(QString, texto);
    QFETCH(double, esperado);
    QCOMPARE(double(DigitosParaNumero(texto)), esperado);
}

void TesteTextos::textoParaInteiro_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("esperado");

    // Dots are dropped as thousands marks, and the minus sign counts in front or behind. More than
    // ten digits, or a value above 2147483647, gives 0, so the qint64 result stays within the
    // 32-bit range.
    QTest::newRow("ponto de milhar") << "21.027" << qint64(21027);
    QTest::newRow("sinal na frente") << "-80" << qint64(-80);
    QTest::newRow("sinal atras") << "80-" << qint64(-80);
    QTest::newRow("onze digitos") << "99999999999" << qint64(0);
    QTest::newRow("maior inteiro de 32 bits") << "2147483647" << qint64(2147483647);
    QTest::newRow("um alem do maior") << "2147483648" << qint64(0);
    // The digits are read before the sign, so the most negative 32-bit value does not fit.
    QTest::newRow("menor inteiro de 32 bits") << "-2147483648" << qint64(0);
    QTest::newRow("vazio") << "" << qint64(0);
    QTest::newRow("sem digitos") << "abc" << qint64(0);
}

void TesteTextos::textoParaInteiro()
{
    QFETCH(QString, texto);
    QFETCH(qint64, esperado);
    QCOMPARE(TextoParaInteiro(texto), esperado);
}

void TesteTextos::textoParaNumero_data()
{
    QTest::addColumn<QString>("separador");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("esperado");

    // Only the last separator marks the decimal point and earlier ones are dropped: "1.2.3" reads
    // as 12.3. A sign behind the digits counts, and a second sign does not cancel the first.
    QTest::newRow("decimal") << "." << "2.7" << 2.7;
    QTest::newRow("zero a direita") << "." << "2.10" << 2.1;
    QTest::newRow("so o ultimo separador conta") << "." << "1.2.3" << 12.3;
    QTest::newRow("separador no inicio") << "." << ".5" << 0.5;
    QTest::newRow("sinal atras") << "." << "5-" << -5.0;
    QTest::newRow("dois sinais") << "." << "--5" << -5.0;
    QTest::newRow("vazio") << "." << "" << 0.0;
    QTest::newRow("so sinal") << "." << "-" << 0.0;
    // A separator other than the one given is ignored, so with "." the comma is dropped and "1,5"
    // reads as 15. An empty separator means the comma.
    QTest::newRow("virgula ignorada com ponto") << "." << "1,5" << 15.0;
    QTest::newRow("separador padrao e a virgula") << "" << "3,25" << 3.25;
    QTest::newRow("ponto ignorado com o padrao") << "" << "1.234,5" << 1234.5;
    // A two-character separator is never matched against single characters, so every dot is
    // dropped and "1.5" reads as 15.
    QTest::newRow("separador de dois caracteres nunca casa") << ".." << "1.5" << 15.0;
}

void TesteTextos::textoParaNumero()
{
    QFETCH(QString, separador);
    QFETCH(QString, texto);
    QFETCH(double, esperado);
    QCOMPARE(TextoParaNumero(separador, texto), esperado);
}

// Blanks and control characters (up to U+0020) go from both ends; inner ones stay.
void TesteTextos::apara_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("aparado");
    QTest::newRow("vazio") << "" << "";
    QTest::newRow("brancos") << " \t\r\n" << "";
    QTest::newRow("controle") << QStringLiteral("\x01") << "";
    QTest::newRow("nas pontas") << QStringLiteral("\x02 abc \x1f") << "abc";
    QTest::newRow("dentro fica") << "a \x01 b" << "a \x01 b";
    // U+00A0 lies above U+0020, so a non-breaking space is not trimmed.
    QTest::newRow("espaço rígido fica") << QStringLiteral("\u00a0x") << QStringLiteral("\u00a0x");
}

void TesteTextos::apara()
{
    QFETCH(QString, texto);
    QFETCH(QString, aparado);
    QCOMPARE(Apara(texto), aparado);
    // EmBranco is true exactly when trimming leaves nothing.
    QCOMPARE(EmBranco(texto), aparado.isEmpty());
}

void TesteTextos::textoParaLogico_data()
{
    QTest::addColumn<QString>("texto");
    // TextoParaLogico trims, then accepts true or false in any letter case, or a number with a
    // decimal comma, which is true unless it is zero. "0.5" is not a number because the point is
    // not the decimal mark, so it gives no value.
    QTest::addColumn<int>("valor"); // -1: not a truth value
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("false") << "false" << 0;
    QTest::newRow("TRUE com brancos") << " TRUE " << 1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("número") << "-3" << 1;
    QTest::newRow("decimal com vírgula") << "0,5" << 1;
    QTest::newRow("ponto não é decimal") << "0.5" << -1;
    QTest::newRow("sim") << "sim" << -1;
    QTest::newRow("vazio") << "" << -1;
}

void TesteTextos::textoParaLogico()
{
    QFETCH(QString, texto);
    QFETCH(int, valor);
    const std::optional<bool> resultado = TextoParaLogico(texto);
    // An empty optional is mapped to -1, so one int column covers all three outcomes.
    QCOMPARE(resultado ? int(*resultado) : -1, valor);
}

void TesteTextos::textoParaNumeroComparaVersoes()
{
    // Versions compare as decimal numbers, not part by part.
    QVERIFY(TextoParaNumero(u".", u"2.10") < TextoParaNumero(u".", u"2.9"));
}

void TesteTextos::aguardaRodaAoMenosUmaVez_data()
{
    QTest::addColumn<int>("rodadas");
    QTest::newRow("zero") << 0;
    QTest::newRow("negativo") << -3;
    QTest::newRow("tres") << 3;
}

// A zero-delay single-shot timer fires only when pending events are processed. rodou becomes true
// only if Aguarda processes events at least once, even for zero or negative counts.
void TesteTextos::aguardaRodaAoMenosUmaVez()
{
    QFETCH(int, rodadas);
    bool rodou = false;
    QTimer relogio;
    relogio.setSingleShot(true);
    connect(&relogio, &QTimer::timeout, this, [&rodou] { rodou = true; });
    relogio.start(0);
    Aguarda(rodadas);
    QVERIFY(rodou);
}

void TesteTextos::formatoGeral_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");

    // FormatoGeral rounds to 15 significant digits, uses a decimal comma, drops trailing zeros,
    // and switches to an E exponent below 0,0001 or from 10^15 up.
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("inteiro") << 100.0 << "100";
    QTest::newRow("decimal com virgula") << 1234.5 << "1234,5";
    QTest::newRow("negativo") << -2.5 << "-2,5";
    QTest::newRow("um terco") << 1.0 / 3 << "0,333333333333333";
    QTest::newRow("arredonda o decimo quinto digito") << 2.0 / 3 << "0,666666666666667";
    // 0.1 + 0.2 is stored a little above 0.3, and rounding to 15 digits removes the excess.
    QTest::newRow("ruido binario some") << 0.1 + 0.2 << "0,3";
    QTest::newRow("arredonda para cima ate 10") << 9.999999999999998 << "10";
    QTest::newRow("menor sem expoente") << 0.0001 << "0,0001";
    // Leading zeros are not significant digits, so this prints 18 decimals while keeping 15
    // digits.
    QTest::newRow("fracao com zeros") << 0.000694444444444444 << "0,000694444444444444";
    // Rounding comes before the choice of notation. Sixteen nines after 0,0000 round up to 0,0001
    // and print plainly, while fifteen nines stay below it and take an exponent.
    QTest::newRow("arredonda ate 0,0001") << 0.00009999999999999999 << "0,0001";
    QTest::newRow("abaixo de 0,0001") << 0.0000999999999999999 << "9,99999999999999E-5";
    QTest::newRow("expoente negativo") << 0.00001 << "1E-5";
    QTest::newRow("mantissa com virgula") << 0.000015 << "1,5E-5";
    QTest::newRow("negativo com expoente") << -0.0000123 << "-1,23E-5";
    QTest::newRow("quinze digitos") << 999999999999999.0 << "999999999999999";
    // Rounded to 15 digits this reaches 10^15, so it takes the exponent form. Plain notation ends
    // at 999999999999999.
    QTest::newRow("arredonda ate 10^15") << 999999999999999.9 << "1E15";
    QTest::newRow("10^15") << 1e15 << "1E15";
    // The mantissa is also cut to 15 digits, with the last one rounded: 1,23456789012345678
    // becomes 1,23456789012346.
    QTest::newRow("expoente grande") << 123456789012345678.0 << "1,23456789012346E17";
    QTest::newRow("catorze inteiros e decimal") << 12345678901234.56 << "12345678901234,6";
    // Times of day as fractions of a day: 12:34:56 is 45296 of 86400 seconds. Five seconds fall
    // below 0,0001 and take an exponent.
    QTest::newRow("fracao do dia 12:34:56") << 45296.0 / 86400 << "0,524259259259259";
    QTest::newRow("fracao do dia 00:00:05") << 5.0 / 86400 << "5,78703703703704E-5";
}

void TesteTextos::formatoGeral()
{
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(FormatoGeral(valor), esperado);
}

void TesteTextos::dataHoraTexto_data()
{
    QTest::addColumn<QDateTime>("momento");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("tarde") << QDateTime(QDate(2021, 8, 23), QTime(14, 5, 9)) << "23/08/2021 14:05:09";
    // The time is left out only at exactly midnight; one second later it is written.
    QTest::newRow("meia-noite sem hora") << QDateTime(QDate(2021, 8, 23), QTime(0, 0)) << "23/08/2021";
    QTest::newRow("logo apos a meia-noite") << QDateTime(QDate(2021, 1, 2), QTime(0, 0, 1)) << "02/01/2021 00:00:01";
}

void TesteTextos::dataHoraTexto()
{
    QFETCH(QDateTime, momento);
    QFETCH(QString, esperado);
    QCOMPARE(DataHoraTexto(momento), esperado);
}

void TesteTextos::paginaCodigoIdaEVoltaDosBytes()
{
    // Covers every byte value. The round trip, together with 256 distinct characters, shows that
    // the mapping is one-to-one in both directions.
    QByteArray todos(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        todos[b] = char(b);
    const QString texto = De8Bits(todos);
    QCOMPARE(texto.size(), 256);
    QCOMPARE(Para8Bits(texto), todos);
    QCOMPARE(QSet<QChar>(texto.begin(), texto.end()).size(), 256);
}

void TesteTextos::paginaCodigoBytesIndefinidos_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("caractere");

    // These five bytes come back as the code point with the same number, which keeps the round
    // trip lossless. The named rows map to the characters shown.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QTest::addRow("0x%X", b) << b << b;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("aspas") << 0x93 << 0x201C;
    QTest::newRow("y com trema") << 0x9F << 0x0178;
    QTest::newRow("espaco sem quebra") << 0xA0 << 0x00A0;
    QTest::newRow("cedilha") << 0xE7 << 0x00E7;
}

void TesteTextos::paginaCodigoBytesIndefinidos()
{
    QFETCH(int, byte);
    QFETCH(int, caractere);
    const QByteArray umByte(1, char(byte));
    // Each row is checked both ways: byte to character and back.
    QCOMPARE(De8Bits(umByte), QString(QChar(caractere)));
    QCOMPARE(Para8Bits(QString(QChar(caractere))), umByte);
}

void TesteTextos::paginaCodigoCaracteres_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("esperado");

    QTest::newRow("portugues") << QString::fromUtf16(u"Ação é só") << QByteArray("A\xE7\xE3o \xE9 s\xF3");
    QTest::newRow("euro") << QString::fromUtf16(u"€5") << QByteArray("\x80" "5");
    // U+0080 is a C1 control, but byte 0x80 is the euro sign.
    QTest::newRow("controle C1 sem byte") << QString(QChar(0x80)) << QByteArray("?");
    // A character with no byte becomes '?'. A character outside the basic plane is two UTF-16
    // units in a QString, so it gives two '?'.
    QTest::newRow("grego") << QString::fromUtf16(u"aΩb") << QByteArray("a?b");
    QTest::newRow("fora do plano basico") << QString::fromUtf16(u"x\U0001F600") << QByteArray("x??");
    QTest::newRow("vazio") << QString() << QByteArray();
}

void TesteTextos::paginaCodigoCaracteres()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, esperado);
    QCOMPARE(Para8Bits(texto), esperado);
}

QTEST_GUILESS_MAIN(TesteTextos)
#include "tst_textos.moc"
