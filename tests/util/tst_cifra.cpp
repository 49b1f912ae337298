// The keyed text cipher: hexadecimal layer, byte key stream, salt and frames.
//
// A property of the cipher itself, kept because it is the protocol: the sum is taken mod 255, so a
// character of code 255 enciphered right after a value of 255 (the seed, or the previous enciphered
// byte) gives (255 + 255) mod 255 = 0 and comes back as 0; code 0 comes back as 255 (as 0 after 255).
// Round trips below either avoid that pairing or expect it explicitly.

#include "Cifra.h"
#include "PaginaCodigo.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

QString caractere(int codigo) { return QString(QChar(codigo)); }

QByteArray todosOsBytes()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    return bytes;
}

// Every byte whose code-page character has a code of 1 to 254: the ones a frame carries through
// its hexadecimal layer (byte 255 is left out, see the note at the top).
QByteArray bytesPreservados()
{
    QByteArray bytes;
    for (int b = 1; b < 255; ++b) {
        if (De8Bits(QByteArray(1, char(b))).front().unicode() <= 0xFF)
            bytes += char(b);
    }
    return bytes;
}

// The cipher written out plainly, one character at a time, as the algorithm reads: the fast
// implementation must give the same bytes for any text, key and length.
namespace referencia {

unsigned codigoDaChave(QStringView chave, qsizetype i)
{
    return chave.isEmpty() ? 0 : chave[i % chave.size()].unicode();
}

QString hex(unsigned valor)
{
    return QString::number(valor, 16).toUpper().rightJustified(2, u'0');
}

QString cifraHex(QStringView texto, QStringView chave, quint8 semente)
{
    if (texto.isEmpty())
        return {};
    QString saida = hex(semente);
    unsigned anterior = semente;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const unsigned v = ((texto[i].unicode() + anterior) % 255) ^ codigoDaChave(chave, i);
        saida += hex(v);
        anterior = v;
    }
    return saida;
}

std::optional<unsigned> valorHex(QStringView digitos)
{
    bool ok = false;
    const unsigned valor = digitos.toUInt(&ok, 16);
    const bool soDigitos = std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c.unicode() < 0x80 && std::isxdigit(c.unicode()); });
    return ok && soDigitos ? std::optional<unsigned>(valor) : std::nullopt;
}

std::optional<QString> decifraHex(QStringView texto, QStringView chave)
{
    if (texto.isEmpty())
        return QString();
    const std::optional<unsigned> semente = valorHex(texto.first(qMin<qsizetype>(2, texto.size())));
    if (texto.size() < 3 || !semente)
        return std::nullopt;
    QString saida;
    unsigned anterior = *semente;
    qsizetype p = 3;
    qsizetype i = 0;
    do {
        const std::optional<unsigned> v = valorHex(texto.mid(p - 1, 2));
        if (!v)
            return std::nullopt;
        const unsigned t = *v ^ codigoDaChave(chave, i++);
        saida += QChar(char16_t(t > anterior ? t - anterior : t + 255 - anterior));
        anterior = *v;
        p += 2;
    } while (texto.size() > p);
    return saida;
}

QByteArray somaChave(QStringView chave, QByteArray bytes, int sinal)
{
    for (qsizetype j = 0; j < bytes.size(); ++j)
        bytes[j] = char(quint8(bytes[j]) + sinal * int(codigoDaChave(chave, j) & 0xFF));
    return bytes;
}

QByteArray cifraQuadro(QStringView chave, const QByteArray &texto8Bits, QTime hora, quint8 semente)
{
    const QString sal = TextoSal(hora);
    const QString s3 = sal.mid(3, 3);
    const QString h = cifraHex(De8Bits(texto8Bits), kChaveCifra, semente);
    return s3.toLatin1() + somaChave(s3 + chave.toString(), (sal.mid(3, 5) + h).toLatin1(), 1);
}

QByteArray decifraQuadro(QStringView chave, const QByteArray &quadro)
{
    const QString s3 = QString::fromLatin1(quadro.left(3));
    const QByteArray x = somaChave(s3 + chave.toString(), quadro.mid(3), -1).mid(5);
    const std::optional<QString> texto = decifraHex(QString::fromLatin1(x), kChaveCifra);
    return texto ? texto->toLatin1() : QByteArray();
}

} // namespace referencia

// Random UTF-16 units, any code, from a generator seeded by the test row.
QString unidadesAleatorias(QRandomGenerator &gerador, qsizetype tamanho, char16_t maximo)
{
    QString texto(tamanho, Qt::Uninitialized);
    for (QChar &c : texto)
        c = QChar(char16_t(gerador.bounded(unsigned(maximo) + 1)));
    return texto;
}

QByteArray bytesAleatorios(QRandomGenerator &gerador, qsizetype tamanho)
{
    QByteArray bytes(tamanho, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(gerador.bounded(256));
    return bytes;
}

// A frame given to DecifradorQuadro in pieces of random sizes, single bytes included.
QByteArray emPedacos(QStringView chave, const QByteArray &quadro, QRandomGenerator &gerador)
{
    DecifradorQuadro decifrador(chave, quadro.size());
    for (qsizetype i = 0; i < quadro.size();) {
        const qsizetype pedaco = qMin(quadro.size() - i, qsizetype(gerador.bounded(2) ? 1 : gerador.bounded(2000)));
        decifrador.acrescenta(QByteArrayView(quadro).sliced(i, pedaco));
        i += pedaco;
    }
    return decifrador.conclui();
}

// Lengths around the blocks the implementation works in (256 characters) and the stretches after
// which it lets events run (16384 characters), for every key length that matters.
void linhasDeTamanhoEChave()
{
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<QString>("chave");

    const QList<std::pair<const char *, QString>> chaves = {
        {"chave fixa", kChaveCifra.toString()},
        {"uma letra", QStringLiteral("K")},
        {"sete", QStringLiteral("A1B2C3D")},
        {"vazia", QString()},
        {"maior que um bloco", QString::fromLatin1(QByteArray(300, 'q') + "Z\xE9")},
        {"bytes altos", QString::fromUtf16(u"\u00FF\u0080\u00E7")},
    };
    for (int tamanho : {1, 2, 255, 256, 257, 513, 0x4000 + 1, 3 * 0x4000 + 777}) {
        for (const auto &[nome, chave] : chaves)
            QTest::addRow("%d, %s", tamanho, nome) << tamanho << chave;
    }
    for (int tamanho : {1, 257, 5000})
        QTest::addRow("%d, chave larga", tamanho) << tamanho << QString::fromUtf16(u"a\u0141\uFFFFz");
}

} // namespace

class TesteCifra : public QObject
{
    Q_OBJECT

private slots:
    void cifraHexVetores_data();
    void cifraHexVetores();
    void codificaHexIdaEVolta_data();
    void codificaHexIdaEVolta();
    void codificaHexSementesVariam();
    void modos_data();
    void modos();
    void decifraHex_data();
    void decifraHex();
    void cadaCodigoComCadaSemente_data();
    void cadaCodigoComCadaSemente();
    void codigo255AposValor255();

    void somaSubtraiChave_data();
    void somaSubtraiChave();
    void somaChaveUsaByteBaixo();

    void textoSal_data();
    void textoSal();

    void cifraQuadroTamanho_data();
    void cifraQuadroTamanho();
    void cifraQuadroVetores_data();
    void cifraQuadroVetores();
    void quadroIdaEVolta_data();
    void quadroIdaEVolta();
    void quadroCaracteresDaPagina_data();
    void quadroCaracteresDaPagina();
    void decifraQuadroTamanhos_data();
    void decifraQuadroTamanhos();
    void decifraQuadroChaveErrada_data();
    void decifraQuadroChaveErrada();
    void decifraQuadroPreservaOriginal();
    void decifradorEmPedacos_data();
    void decifradorEmPedacos();

    void cifraLongaDeixaEventosRodarem();
    void quadroSemEventosNaoOsRoda();

    void cifraHexComoReferencia_data() { linhasDeTamanhoEChave(); }
    void cifraHexComoReferencia();
    void decifraHexComoReferencia_data() { linhasDeTamanhoEChave(); }
    void decifraHexComoReferencia();
    void quadroComoReferencia_data() { linhasDeTamanhoEChave(); }
    void quadroComoReferencia();
};

void TesteCifra::cifraHexVetores_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("semente");
    QTest::addColumn<QString>("esperado");

    // (65 + 0x10) mod 255 = 0x51; 0x51 xor 'K' (0x4B) = 0x1A.
    QTest::newRow("um caractere") << "A" << "K" << 0x10 << "101A";
    // 65+240 = 305 -> 50 = 0x32 ^ 'K' = 0x79; 66+0x79 = 187 ^ 'Z' = 0xE1; 67+0xE1 = 292 -> 37 ^ 'K' = 0x6E.
    QTest::newRow("chave ciclica") << "ABC" << "KZ" << 0xF0 << "F079E16E";
    // 199+255 = 454 -> 199 ^ 'c' = 0xA4; 227+164 = 391 -> 136 ^ 'h' = 0xE0; 111+224 = 335 -> 80 ^ 'a' = 0x31.
    QTest::newRow("acentos") << QString::fromUtf16(u"Ção") << "chave" << 0xFF << "FFA4E031";
    // 255+0 = 255 -> 0 (mod 255, not 256); 0 ^ 'A' = 0x41.
    QTest::newRow("modulo 255") << caractere(0xFF) << "A" << 0x00 << "0041";
    // Key characters count by their full code: 0x51 ^ 0x141 = 0x110 takes three digits.
    QTest::newRow("chave larga") << "A" << caractere(0x141) << 0x10 << "10110";
    QTest::newRow("chave mais larga") << "A" << caractere(0xFFFF) << 0x10 << "10FFAE";
}

void TesteCifra::cifraHexVetores()
{
    QFETCH(QString, texto);
    QFETCH(QString, chave);
    QFETCH(int, semente);
    QFETCH(QString, esperado);
    QCOMPARE(CifraHex(texto, chave, quint8(semente)), esperado);
}

void TesteCifra::codificaHexIdaEVolta_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("chave");

    QTest::newRow("tres caracteres") << "abc" << "hoxHOX1987QWZTRM";
    QTest::newRow("chave maior que o texto") << "x" << "chave comprida";
    QTest::newRow("configuracao") << QString::fromUtf16(u"PORTA=21027-PORTA\rFILTRO=False-FILTRO ação") << "K";
    QTest::newRow("controles") << QString::fromUtf16(u"\u0001\r\n\t\u007F\u0081") << "ZZ";
}

void TesteCifra::codificaHexIdaEVolta()
{
    QFETCH(QString, texto);
    QFETCH(QString, chave);
    const QString cifrado = CodificaHex(u"C", texto, chave).value();
    QCOMPARE(cifrado.size(), 2 + 2 * texto.size());
    for (QChar c : cifrado)
        QVERIFY2(QStringLiteral("0123456789ABCDEF").contains(c), qPrintable(cifrado));
    QCOMPARE(CodificaHex(u"D", cifrado, chave), texto);
}

void TesteCifra::codificaHexSementesVariam()
{
    QSet<QString> cifrados;
    for (int i = 0; i < 16; ++i)
        cifrados.insert(CodificaHex(u"C", u"abc", u"K").value());
    QVERIFY(cifrados.size() > 1);
}

void TesteCifra::modos_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("texto");

    for (const char *modo : {"c", "d", "X", "", "CC", " C", "D "})
        QTest::addRow("modo '%s'", modo) << QString::fromLatin1(modo) << "101A";
    QTest::newRow("texto vazio cifrando") << "C" << "";
    QTest::newRow("texto vazio decifrando") << "D" << "";
}

void TesteCifra::modos()
{
    QFETCH(QString, modo);
    QFETCH(QString, texto);
    const std::optional<QString> resultado = CodificaHex(modo, texto, u"K");
    QVERIFY(resultado.has_value());
    QCOMPARE(*resultado, QString());
}

void TesteCifra::decifraHex_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("um caractere") << "101A" << "K" << true << "A";
    QTest::newRow("minusculas") << "101a" << "K" << true << "A";
    QTest::newRow("chave ciclica") << "F079E16E" << "KZ" << true << "ABC";
    // A lone third digit is read as a value: 1 ^ 'K' = 0x4A, 0x4A - 0x10 = 58.
    QTest::newRow("tres digitos") << "101" << "K" << true << ":";
    QTest::newRow("impar ignora o ultimo") << "101A7" << "K" << true << "A";
    QTest::newRow("ultimo ignorado nem e lido") << "101AZ" << "K" << true << "A";
    QTest::newRow("um digito") << "1" << "K" << false << "";
    QTest::newRow("dois digitos") << "10" << "K" << false << "";
    QTest::newRow("par nao hexadecimal") << "10ZZ" << "K" << false << "";
    QTest::newRow("semente nao hexadecimal") << "1G1A" << "K" << false << "";
    QTest::newRow("espaco no par") << "10 A" << "K" << false << "";
    QTest::newRow("digito arabe") << QString::fromUtf16(u"10\u0661A") << "K" << false << "";
    QTest::newRow("terceiro digito invalido") << "10Z" << "K" << false << "";
}

void TesteCifra::decifraHex()
{
    QFETCH(QString, texto);
    QFETCH(QString, chave);
    QFETCH(bool, valido);
    QFETCH(QString, esperado);
    const std::optional<QString> resultado = CodificaHex(u"D", texto, chave);
    QCOMPARE(resultado.has_value(), valido);
    if (valido)
        QCOMPARE(*resultado, esperado);
}

void TesteCifra::cadaCodigoComCadaSemente_data()
{
    QTest::addColumn<QString>("chave");
    QTest::newRow("chave fixa") << kChaveCifra.toString();
    QTest::newRow("uma letra") << "K";
    QTest::newRow("bytes altos") << QString::fromUtf16(u"\u00FF\u0080");
}

void TesteCifra::cadaCodigoComCadaSemente()
{
    QFETCH(QString, chave);
    for (int semente = 0; semente < 256; ++semente) {
        for (int codigo = 0; codigo < 256; ++codigo) {
            // Code 0 comes back as 255; code 255 after a seed of 255 as 0; all others as they are.
            int esperado = codigo;
            if (codigo == 0)
                esperado = semente == 255 ? 0 : 255;
            else if (codigo == 255 && semente == 255)
                esperado = 0;
            const QString cifrado = CifraHex(caractere(codigo), chave, quint8(semente));
            const std::optional<QString> decifrado = DecifraHex(cifrado, chave);
            QVERIFY(decifrado.has_value());
            if (*decifrado != caractere(esperado))
                QFAIL(qPrintable(QStringLiteral("código %1, semente %2: %3").arg(codigo).arg(semente).arg(cifrado)));
        }
    }
}

void TesteCifra::codigo255AposValor255()
{
    // 0xB4 ^ 'K' = 0xFF: the first enciphered byte is 255, so the 255 after it comes back as 0.
    const QString texto = caractere(0xB4) + caractere(0xFF);
    const QString cifrado = CifraHex(texto, u"K", 0);
    QCOMPARE(cifrado, QStringLiteral("00FF4B"));
    QCOMPARE(DecifraHex(cifrado, u"K"), caractere(0xB4) + caractere(0));
    // Any other seed leaves the pair intact.
    QCOMPARE(DecifraHex(CifraHex(texto, u"K", 1), u"K"), texto);
}

void TesteCifra::somaSubtraiChave_data()
{
    QTest::addColumn<QString>("chave");

    QTest::newRow("vazia") << "";
    QTest::newRow("mais curta que o texto") << "K";
    QTest::newRow("tamanho primo") << "259ChaveSessao";
    QTest::newRow("mais longa que o texto") << QString(300, u'x') + u'y';
    QTest::newRow("caracteres largos") << QString::fromUtf16(u"\u0141\u20AC\uFFFF");
}

void TesteCifra::somaSubtraiChave()
{
    QFETCH(QString, chave);
    const QByteArray bytes = todosOsBytes();
    const QByteArray somado = SomaChave(chave, bytes);
    QCOMPARE(somado.size(), bytes.size());
    QCOMPARE(somado == bytes, chave.isEmpty());
    QCOMPARE(SubtraiChave(chave, somado), bytes);
    QCOMPARE(SomaChave(chave, SubtraiChave(chave, bytes)), bytes);
}

void TesteCifra::somaChaveUsaByteBaixo()
{
    // Low 8 bits of each key character, mod 256: 0x10+0x41, 0x20+0xFF = 0x11F, 0xF0+0x41 = 0x131.
    const QString chave = caractere(0x141) + caractere(0xFF);
    QCOMPARE(SomaChave(chave, QByteArray("\x10\x20\xF0")), QByteArray("\x51\x1F\x31"));
    QCOMPARE(SubtraiChave(chave, QByteArray("\x51\x1F\x31")), QByteArray("\x10\x20\xF0"));
}

void TesteCifra::textoSal_data()
{
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QString>("esperado");

    // 0,524259259259259 -> 0524259259259259 -> 524259259259259.
    QTest::newRow("12:34:56") << QTime(12, 34, 56) << "52425925";
    QTest::newRow("meia-noite") << QTime(0, 0) << "55555550";
    // 0,000694444444444444 -> 694444444444444.
    QTest::newRow("zeros na fracao") << QTime(0, 1) << "69444444";
    // 5,78703703703704E-5 -> 5787037037037045, sixteen digits -> 5,78703703703704E15 (or ...705E15).
    QTest::newRow("fracao em expoente") << QTime(0, 0, 5) << "5,787037";
    // 0,999999988425926 -> 999999988425926.
    QTest::newRow("ultimo milissegundo") << QTime(23, 59, 59, 999) << "99999998";
}

void TesteCifra::textoSal()
{
    QFETCH(QTime, hora);
    QFETCH(QString, esperado);
    QCOMPARE(TextoSal(hora), esperado);
}

void TesteCifra::cifraQuadroTamanho_data()
{
    QTest::addColumn<int>("tamanho");
    for (int n : {0, 1, 3, 1000})
        QTest::addRow("%d", n) << n;
}

void TesteCifra::cifraQuadroTamanho()
{
    QFETCH(int, tamanho);
    const QByteArray texto(tamanho, 'a');
    const QByteArray quadro = CifraQuadro(u"123456", texto);
    QCOMPARE(quadro.size(), tamanho ? 10 + 2 * tamanho : 8);
    QCOMPARE(DecifraQuadro(u"123456", quadro), texto);
}

void TesteCifra::cifraQuadroVetores_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<int>("semente");
    QTest::addColumn<QByteArray>("esperado");

    // Salt at 12:34:56: T = 52425925, S3 = "259", P5 = "25925".
    // Hex layer: (65 + 0x10) = 0x51 ^ 'h' = 0x39, so H = "1039".
    // Key stream "259K" (32 35 39 4B) over "25925" "1039":
    //   32+32=64 'd', 35+35=6A 'j', 39+39=72 'r', 32+4B=7D '}', 35+32=67 'g',
    //   31+35=66 'f', 30+39=69 'i', 33+4B=7E '~', 39+32=6B 'k'.
    QTest::newRow("um caractere") << "K" << QByteArray("A") << QTime(12, 34, 56) << 0x10
                                  << QByteArray("259djr}gfi~k");
    // "Ção" is C7 E3 6F. Hex layer with seed A5: 199+165 = 364 -> 109 = 6D ^ 'h' = 05;
    // 227+5 = 232 = E8 ^ 'o' = 87; 111+135 = 246 = F6 ^ 'x' = 8E; H = "A505878E".
    // Key stream "259" + E9 + 41 (low bytes of é and U+0141), wrapping mod 256:
    //   '2'+32=64, '5'+35=6A, '9'+39=72, '2'+E9=1B, '5'+41=76, 'A'+32=73, '5'+35=6A, '0'+39=69,
    //   '5'+E9=1E, '8'+41=79, '7'+32=69, '8'+35=6D, 'E'+39=7E.
    QTest::newRow("acentos e chave larga")
        << QString::fromUtf16(u"é\u0141") << Para8Bits(QString::fromUtf16(u"Ção")) << QTime(12, 34, 56) << 0xA5
        << QByteArray::fromHex("323539646a721b76736a691e79696d7e");
    QTest::newRow("texto vazio") << QString::fromUtf16(u"é\u0141") << QByteArray() << QTime(12, 34, 56) << 0xA5
                                 << QByteArray::fromHex("323539646a721b76");
    // Salt "5,787037": S3 = "870", P5 = "87037". Key "870" (38 37 30) over "87037" "1039":
    //   70 6E 60 6B 6E 61 68 6A 69.
    QTest::newRow("sal de hora com expoente") << "" << QByteArray("A") << QTime(0, 0, 5) << 0x10
                                              << QByteArray("870pn`knahji");
}

void TesteCifra::cifraQuadroVetores()
{
    QFETCH(QString, chave);
    QFETCH(QByteArray, texto);
    QFETCH(QTime, hora);
    QFETCH(int, semente);
    QFETCH(QByteArray, esperado);
    QCOMPARE(CifraQuadroComSemente(chave, texto, hora, quint8(semente)), esperado);
    QCOMPARE(DecifraQuadro(chave, esperado), texto);
}

void TesteCifra::quadroIdaEVolta_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QTime>("hora");

    QTest::newRow("chave de terminal") << "A1B2C3" << QTime(12, 34, 56);
    QTest::newRow("meia-noite") << "A1B2C3" << QTime(0, 0);
    QTest::newRow("sal com virgula") << "A1B2C3" << QTime(0, 0, 5);
    QTest::newRow("ultimo milissegundo") << "A1B2C3" << QTime(23, 59, 59, 999);
    QTest::newRow("chave vazia") << "" << QTime(8, 0);
    QTest::newRow("chave longa") << QString(500, u'q') << QTime(8, 0);
    QTest::newRow("chave larga") << QString::fromUtf16(u"€\uFFFFé") << QTime(8, 0);
}

void TesteCifra::quadroIdaEVolta()
{
    QFETCH(QString, chave);
    QFETCH(QTime, hora);
    const QByteArray texto = bytesPreservados();
    for (int semente : {0, 0x7F, 0xFF}) {
        const QByteArray quadro = CifraQuadroComSemente(chave, texto, hora, quint8(semente));
        QCOMPARE(DecifraQuadro(chave, quadro), texto);
    }
    QCOMPARE(DecifraQuadro(chave, CifraQuadro(chave, texto)), texto);
}

void TesteCifra::quadroCaracteresDaPagina_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("esperado");

    QTest::newRow("portugues") << QString::fromUtf16(u"Ação, ÍNDICE, pão, ü") << Para8Bits(u"Ação, ÍNDICE, pão, ü");
    QTest::newRow("y com trema sozinho") << caractere(0xFF) << QByteArray("\xFF");
    // The hexadecimal layer sees the euro sign as U+20AC, 8364 mod 255 = 204 (Ì).
    QTest::newRow("euro") << QString::fromUtf16(u"€") << QByteArray("\xCC");
    // U+201C: 8220 mod 255 = 60 ('<').
    QTest::newRow("aspas") << QString::fromUtf16(u"“ok") << QByteArray("<ok");
}

void TesteCifra::quadroCaracteresDaPagina()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, esperado);
    // Seed 0: byte 255 first in the text is not preceded by a value of 255.
    const QByteArray quadro = CifraQuadroComSemente(u"K", Para8Bits(texto), QTime(10, 0), 0);
    QCOMPARE(DecifraQuadro(u"K", quadro), esperado);
}

void TesteCifra::decifraQuadroTamanhos_data()
{
    QTest::addColumn<QByteArray>("quadro");
    QTest::addColumn<QByteArray>("esperado");

    const QByteArray quadro("259djr}gfi~k"); // "A" under key "K", seed 0x10, at 12:34:56
    QTest::newRow("vazio") << QByteArray() << QByteArray();
    QTest::newRow("so o sal") << quadro.left(3) << QByteArray();
    QTest::newRow("sal e digitos") << quadro.left(8) << QByteArray();
    QTest::newRow("um digito hexadecimal") << quadro.left(9) << QByteArray();
    QTest::newRow("so a semente") << quadro.left(10) << QByteArray();
    // Hex "103": 3 ^ 'h' = 0x6B, 0x6B - 0x10 = 0x5B.
    QTest::newRow("tres digitos") << quadro.left(11) << QByteArray("[");
    QTest::newRow("inteiro") << quadro << QByteArray("A");
    QTest::newRow("digito a mais ignorado") << quadro + char(0xF3) << QByteArray("A");
    QByteArray estragado = quadro;
    estragado[9] = char(estragado[9] + 10); // the seed's '0' becomes ':'
    QTest::newRow("nao hexadecimal") << estragado << QByteArray();
}

void TesteCifra::decifraQuadroTamanhos()
{
    QFETCH(QByteArray, quadro);
    QFETCH(QByteArray, esperado);
    QCOMPARE(DecifraQuadro(u"K", quadro), esperado);
    DecifradorQuadro byteAByte(u"K");
    for (char c : quadro)
        byteAByte.acrescenta(QByteArrayView(&c, 1));
    QCOMPARE(byteAByte.conclui(), esperado);
}

void TesteCifra::decifraQuadroChaveErrada_data()
{
    QTest::addColumn<QString>("chaveErrada");
    QTest::newRow("outra chave") << "OUTRA";
    QTest::newRow("vazia") << "";
    QTest::newRow("uma letra trocada") << "CHAVF";
    QTest::newRow("mais longa") << "CHAVE1";
}

void TesteCifra::decifraQuadroChaveErrada()
{
    QFETCH(QString, chaveErrada);
    const QByteArray texto("TC4890CONSTERMRM5874/96574 G_V_P");
    const QByteArray quadro = CifraQuadroComSemente(u"CHAVE", texto, QTime(9, 30), 0x42);
    const QByteArray decifrado = DecifraQuadro(chaveErrada, quadro);
    QVERIFY(decifrado != texto);
    QVERIFY(!decifrado.contains("G_V_P"));
}

void TesteCifra::decifraQuadroPreservaOriginal()
{
    // The frame is deciphered in place; a frame still shared with the caller must stay intact.
    const QByteArray quadro = CifraQuadro(u"CHAVE", "texto");
    const QByteArray copia = quadro;
    QCOMPARE(DecifraQuadro(u"CHAVE", copia), QByteArray("texto"));
    QCOMPARE(copia, quadro);
    QCOMPARE(DecifraQuadro(u"CHAVE", quadro), QByteArray("texto"));
}

namespace {

// A timer due long before an encipher of 32 Mi characters ends; with no event loop running in
// these tests, it can only run from inside the cipher.
struct TimerDevido
{
    TimerDevido()
    {
        relogio.setSingleShot(true);
        QObject::connect(&relogio, &QTimer::timeout, [this] { rodou = true; });
        relogio.start(1);
    }
    QTimer relogio;
    bool rodou = false;
};

} // namespace

void TesteCifra::cifraLongaDeixaEventosRodarem()
{
    const TimerDevido timer;
    const QString texto(32 * 1024 * 1024, u'a');
    const QString cifrado = CifraHex(texto, kChaveCifra, 0x10);
    QVERIFY(timer.rodou);
    QCOMPARE(cifrado.size(), 2 + 2 * texto.size());
}

void TesteCifra::quadroSemEventosNaoOsRoda()
{
    // A frame enciphered on a thread with no user interface to keep alive: the timer stays due,
    // and the frame is the one the events' way gives.
    const TimerDevido timer;
    const QByteArray texto(32 * 1024 * 1024, 'a');
    const QByteArray quadro = CifraQuadroComSemente(u"CHAVE", texto, QTime(9, 30), 0x42, Pulso::SemEventos);
    QVERIFY(!timer.rodou);
    QCOMPARE(quadro, CifraQuadroComSemente(u"CHAVE", texto, QTime(9, 30), 0x42));
    QVERIFY(timer.rodou);
}

void TesteCifra::cifraHexComoReferencia()
{
    QFETCH(int, tamanho);
    QFETCH(QString, chave);
    QRandomGenerator gerador(quint32(tamanho) * 31 + quint32(chave.size()));
    const QString texto = unidadesAleatorias(gerador, tamanho, 0xFFFF);
    const QString latin1 = unidadesAleatorias(gerador, tamanho, 0xFF);
    for (int semente : {0, 0x7F, 0xFF}) {
        QCOMPARE(CifraHex(texto, chave, quint8(semente)), referencia::cifraHex(texto, chave, quint8(semente)));
        QCOMPARE(CifraHex(latin1, chave, quint8(semente)), referencia::cifraHex(latin1, chave, quint8(semente)));
    }
}

void TesteCifra::decifraHexComoReferencia()
{
    QFETCH(int, tamanho);
    QFETCH(QString, chave);
    QRandomGenerator gerador(quint32(tamanho) * 37 + quint32(chave.size()));
    // Digits of both cases; then an odd length; then one unit that is no digit, anywhere.
    static constexpr char16_t kDigitos[] = u"0123456789ABCDEFabcdef";
    QString hex(2 + 2 * qsizetype(tamanho), Qt::Uninitialized);
    for (QChar &c : hex)
        c = QChar(kDigitos[gerador.bounded(22)]);
    const QString impar = hex + u'7';
    QString estragado = hex;
    estragado[gerador.bounded(int(hex.size()))] = QChar(char16_t(u'G' + gerador.bounded(20)));
    for (const QString &texto : {hex, impar, estragado})
        QCOMPARE(DecifraHex(texto, chave), referencia::decifraHex(texto, chave));
}

void TesteCifra::quadroComoReferencia()
{
    QFETCH(int, tamanho);
    QFETCH(QString, chave);
    QRandomGenerator gerador(quint32(tamanho) * 41 + quint32(chave.size()));
    const QByteArray texto = bytesAleatorios(gerador, tamanho);
    const QTime hora = QTime::fromMSecsSinceStartOfDay(gerador.bounded(86400000));
    const auto semente = quint8(gerador.bounded(256));

    const QByteArray quadro = CifraQuadroComSemente(chave, texto, hora, semente);
    QCOMPARE(quadro, referencia::cifraQuadro(chave, texto, hora, semente));
    QCOMPARE(DecifraQuadro(chave, quadro), referencia::decifraQuadro(chave, quadro));
    // A frame with one byte changed (usually no longer hexadecimal), and one with a last odd byte.
    QByteArray estragado = quadro;
    estragado[8 + gerador.bounded(int(quadro.size()) - 8)] ^= char(1 + gerador.bounded(255));
    QCOMPARE(DecifraQuadro(chave, estragado), referencia::decifraQuadro(chave, estragado));
    const QByteArray impar = quadro + char(gerador.bounded(256));
    QCOMPARE(DecifraQuadro(chave, impar), referencia::decifraQuadro(chave, impar));
    // The same frames deciphered piece by piece as they would arrive, cut anywhere.
    for (const QByteArray &q : {quadro, estragado, impar})
        QCOMPARE(emPedacos(chave, q, gerador), referencia::decifraQuadro(chave, q));
    // The byte key stream on its own, over the whole length.
    QCOMPARE(SomaChave(chave, texto), referencia::somaChave(chave, texto, 1));
    QCOMPARE(SubtraiChave(chave, texto), referencia::somaChave(chave, texto, -1));
}

QTEST_GUILESS_MAIN(TesteCifra)
void TesteCifra::decifradorEmPedacos_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("pedaco");
    QTest::newRow("vazio") << QByteArray() << "KTRWMZ" << 1;
    QTest::newRow("um caractere") << QByteArray("A") << "K" << 1;
    QTest::newRow("comando, byte a byte") << QByteArray("TC       4890CONSTERMRM5874/96574 G_V_P") << "AB12CD34" << 1;
    QTest::newRow("sem chave, pedaços ímpares") << QByteArray("SELECT 1 FROM RDB$DATABASE G_V_P") << "" << 7;
    QByteArray longo;
    for (int i = 0; i < 3000; ++i)
        longo += char(i * 7 % 256);
    QTest::newRow("longo, todos os bytes") << longo << "QWERTYU" << 513;
}

void TesteCifra::decifradorEmPedacos()
{
    QFETCH(QByteArray, texto);
    QFETCH(QString, chave);
    QFETCH(int, pedaco);
    const QByteArray quadro = CifraQuadro(chave, texto);
    DecifradorQuadro decifrador(chave);
    for (qsizetype i = 0; i < quadro.size(); i += pedaco) {
        decifrador.acrescenta(QByteArrayView(quadro).sliced(i, qMin<qsizetype>(pedaco, quadro.size() - i)));
        // Every complete prefix deciphers as the whole-frame routine deciphers it.
        const qsizetype fim = qMin<qsizetype>(i + pedaco, quadro.size());
        if (fim % 2 == 0)
            QCOMPARE(decifrador.texto(), DecifraQuadro(chave, quadro.first(fim)));
    }
    QVERIFY(decifrador.valido());
    QCOMPARE(decifrador.texto(), DecifraQuadro(chave, quadro));
    QCOMPARE(decifrador.recebidos(), quadro.size());

    // A byte that is no hexadecimal digit under the key spoils the frame for good.
    DecifradorQuadro estragado(chave);
    estragado.acrescenta(quadro.first(8) + QByteArray(4, '\0'));
    QVERIFY(!estragado.valido());
}

#include "tst_cifra.moc"
