// The configuration envelope: five hexadecimal layers with their keys spliced in, and the
// random key text.

#include "Cifra.h"
#include "Envelope.h"
#include "Log.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Alphabet expected of TextoAleatorio: letters and digits with no K. textoAleatorio checks every
// character of a generated key against it.
constexpr QStringView kAlfabeto = u"ABCDEFGHIJLMNOPQRSTUVXZWY0123456789";
// Log line expected when a file cannot be read. arquivoCurtoOuCorrompido requires the first log
// line to end with a space, this text and a carriage return. It is the warning's text and title
// from avisoDeArquivoCorrompido, joined by a space.
const QString kLinhaCorrompido = QStringLiteral("Arquivo corrompido solicite suporte Veltra Erro F01");

// X[a..b] and X[a..], counted from 1.
QString trecho(QStringView x, int a, int b) { return x.mid(a - 1, b - a + 1).toString(); }
// With "ABCDE", trecho(x, 2, 4) is mid(1, 3), giving "BCD", and desde(x, 4) gives "DE".
// QStringView::mid clamps, so positions past the end yield shorter or empty text.
QString desde(QStringView x, int a) { return x.mid(a - 1).toString(); }

// The reading steps, position by position.
QString leAMao(QStringView arquivo)
{
    // Outer layer: the first 50 characters are the key and the rest is hexadecimal cipher. Each
    // .value() assumes the layer deciphers.
    const QString s4 = DecifraHex(desde(arquivo, 51), trecho(arquivo, 1, 50)).value();
    // Layer four's key is pieces of 3, 20, 5 and 62, which is 90 characters. Its cipher is pieces
    // of 8, 7 and 20, plus everything from position 126.
    const QString k4 = trecho(s4, 1, 3) + trecho(s4, 12, 31) + trecho(s4, 39, 43) + trecho(s4, 64, 125);
    const QString c4 = trecho(s4, 4, 11) + trecho(s4, 32, 38) + trecho(s4, 44, 63) + desde(s4, 126);
    const QString s3 = DecifraHex(c4, k4).value();
    // Layer three's key is 25 + 43 = 68 characters. Its cipher is 12 characters plus the rest from
    // position 81.
    const QString k3 = trecho(s3, 1, 25) + trecho(s3, 38, 80);
    const QString c3 = trecho(s3, 26, 37) + desde(s3, 81);
    const QString s2 = DecifraHex(c3, k3).value();
    // Layer two's key is its first 12 and last 77 characters, 89 in all. The cipher is what lies
    // between.
    const QString k2 = s2.left(12) + s2.right(77);
    const QString c2 = s2.mid(12, s2.size() - 12 - 77);
    const QString s1 = DecifraHex(c2, k2).value();
    // Innermost layer: the last 55 characters are the key.
    return DecifraHex(s1.chopped(55), s1.right(55)).value();
}

// The writing steps, position by position, with the given keys and seeds.
QString gravaAMao(QStringView texto, const QStringList &k, quint8 semente)
{
    // Mirrors leAMao from the inside out. The key list must hold keys of 55, 89, 68, 90 and 50
    // characters, and the same seed is passed to every layer.
    const QString s1 = CifraHex(texto, k[0], semente) + k[0];
    const QString s2 = trecho(k[1], 1, 12) + CifraHex(s1, k[1], semente) + trecho(k[1], 13, 89);
    const QString c3 = CifraHex(s2, k[2], semente);
    // The cipher's first 12 characters sit after the key's first 25, matching positions 26 to 37
    // read back in leAMao.
    const QString s3 = trecho(k[2], 1, 25) + trecho(c3, 1, 12) + trecho(k[2], 26, 68) + desde(c3, 13);
    const QString c4 = CifraHex(s3, k[3], semente);
    const QString s4 = trecho(k[3], 1, 3) + trecho(c4, 1, 8) + trecho(k[3], 4, 23) + trecho(c4, 9, 15)
        + trecho(k[3], 24, 28) + trecho(c4, 16, 35) + trecho(k[3], 29, 90) + desde(c4, 36);
    // The 50-character outer key comes first, so the reader finds it at positions 1 to 50.
    return k[4] + CifraHex(s4, k[4], semente);
}

// A character of code 255 comes back as 0 when the byte enciphered before it is 255 (a property
// of the cipher); every other character must come back as it was.
bool mesmoTextoSalvo255(QStringView lido, QStringView original)
{
    // Only the one exception is accepted: original 0xFF read back as 0. Original 'a' read as 0, or
    // a length mismatch, fails.
    if (lido.size() != original.size())
        return false;
    for (qsizetype i = 0; i < lido.size(); ++i) {
        if (lido[i] != original[i] && !(original[i].unicode() == 0xFF && lido[i].unicode() == 0))
            return false;
    }
    return true;
}

// The reading written out plainly, layer by layer, as the file format reads: the key's pieces and
// the enciphered pieces gathered in order, the last enciphered piece taking what the fixed pieces
// leave, and the hexadecimal layer deciphered. Any file must read as this reads it.
std::optional<QString> leReferencia(QStringView arquivo)
{
    // Marks the single piece per layer whose length is whatever the fixed pieces leave.
    constexpr int kResto = -1;
    // Layers listed from the outside in as (piece comes from the key, length). The fixed key
    // lengths 50, 90, 68, 89 and 55 match leAMao.
    const QList<QList<std::pair<bool, int>>> camadasDeFora = {
        {{true, 50}, {false, kResto}},
        {{true, 3}, {false, 8}, {true, 20}, {false, 7}, {true, 5}, {false, 20}, {true, 62}, {false, kResto}},
        {{true, 25}, {false, 12}, {true, 43}, {false, kResto}},
        {{true, 12}, {false, kResto}, {true, 77}},
        {{false, kResto}, {true, 55}},
    };
    QString texto = arquivo.toString();
    for (const auto &camada : camadasDeFora) {
        // Sum of the fixed lengths. For layer two it is 3+8+20+7+5+20+62 = 125, so with 200
        // characters the remainder piece takes 75.
        qsizetype fixos = 0;
        for (const auto &[daChave, tamanho] : camada)
            fixos += tamanho == kResto ? 0 : tamanho;
        QString chave, cifra;
        qsizetype posicao = 0;
        for (const auto &[daChave, tamanho] : camada) {
            // qMax stops the remainder from going negative when the text is shorter than the fixed
            // pieces. mid then cuts later pieces short, so short input gives short or empty pieces
            // instead of failing. posicao advances by the size actually taken.
            const QString parte = texto.mid(posicao, tamanho == kResto ? qMax<qsizetype>(0, texto.size() - fixos) : tamanho);
            (daChave ? chave : cifra) += parte;
            posicao += parte.size();
        }
        // A failure in any layer makes the whole reading fail.
        const std::optional<QString> dentro = DecifraHex(cifra, chave);
        if (!dentro)
            return std::nullopt;
        texto = *dentro;
    }
    return texto;
}

QString textoSorteado(QRandomGenerator &gerador, int tamanho)
{
    QString texto(tamanho, Qt::Uninitialized);
    for (QChar &c : texto)
        c = QChar(1 + gerador.bounded(255));
    return texto;
}

} // namespace

// Qt Test slots run in declaration order. Each _data slot supplies the rows of the slot with the
// same name. Logging is pointed into a temporary folder so tests can inspect what was written.
class TesteEnvelope : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void idaEVolta_data();
    void idaEVolta();
    void textosSorteados();
    void doisEnvelopesDiferem();
    void formaDoArquivo_data();
    void formaDoArquivo();
    void posicoesDeLeitura();
    void posicoesDeEscrita();
    void leituraComoReferencia_data();
    void leituraComoReferencia();
    void arquivoCurtoOuCorrompido_data();
    void arquivoCurtoOuCorrompido();
    void avisoDeArquivoCorrompido();
    void textoAleatorio_data();
    void textoAleatorio();

private:
    QByteArray conteudoDoLog() const;

    // Holds the log file for the whole run. The folder goes away with the object.
    QTemporaryDir m_pasta;
};

void TesteEnvelope::initTestCase()
{
    QVERIFY(m_pasta.isValid());
    // Sets the log path once, before any test writes.
    DefineArquivoLog(m_pasta.filePath(QStringLiteral("logs.log")));
}

void TesteEnvelope::init()
{
    // Runs before each test, so each look at the log sees only what that test produced.
    QFile::remove(ArquivoLog());
}

QByteArray TesteEnvelope::conteudoDoLog() const
{
    QFile arquivo(ArquivoLog());
    // A missing log reads as an empty array, so "nothing logged" compares equal to QByteArray().
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

void TesteEnvelope::idaEVolta_data()
{
    QTest::addColumn<QString>("texto");

    QTest::newRow("vazio") << "";
    QTest::newRow("um caractere") << "x";
    QTest::newRow("firma") << "SENHA=1-SENHAIP=central.exemplo-IPPORTA=21027-PORTAFIRMA=123-FIRMA"
                              "TERMINAL=456-TERMINALCHAVE=ABC123-CHAVEGERENCIADORA=S-GERENCIADORA";
    QTest::newRow("retorno de carro sozinho") << "TAMPFA4=False-TAMPFA4\rFILTRO=False-FILTRO";
    QTest::newRow("so retorno de carro") << "\r";
    QTest::newRow("acentos") << QString::fromUtf16(u"NOMECONEXAO=Conexão São João-NOMECONEXAO");
}

void TesteEnvelope::idaEVolta()
{
    QFETCH(QString, texto);
    // A clean round trip must also leave nothing in the log.
    QCOMPARE(LeConfiguracao(GravaConfiguracao(texto)), texto);
    QCOMPARE(conteudoDoLog(), QByteArray());
}

void TesteEnvelope::textosSorteados()
{
    // A fixed seed makes the random texts the same on every run.
    QRandomGenerator gerador(20210823);
    for (int tamanho : {1, 2, 3, 17, 255, 1000}) {
        const QString texto = textoSorteado(gerador, tamanho);
        const std::optional<QString> lido = LeConfiguracao(GravaConfiguracao(texto));
        QVERIFY(lido.has_value());
        QVERIFY2(mesmoTextoSalvo255(*lido, texto), qPrintable(QString::number(tamanho)));
    }
}

void TesteEnvelope::doisEnvelopesDiferem()
{
    const QString texto = QStringLiteral("PORTA=21027-PORTA");
    const QString primeiro = GravaConfiguracao(texto);
    const QString segundo = GravaConfiguracao(texto);
    // Two writes of the same text must differ, yet both must read back.
    QVERIFY(primeiro != segundo);
    QCOMPARE(LeConfiguracao(primeiro), texto);
    QCOMPARE(LeConfiguracao(segundo), texto);
}

void TesteEnvelope::formaDoArquivo_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<int>("tamanhoDoArquivo");

    // Each layer adds its key, the seed pair, and doubles what it enciphers:
    // S1 = 57 + 2n, S2 = 91 + 2 S1, S3 = 70 + 2 S2, S4 = 92 + 2 S3, file = 52 + 2 S4 = 2156 + 32n.
    QTest::newRow("1") << 1 << 2156 + 32;
    QTest::newRow("100") << 100 << 2156 + 3200;
    // The empty text has no seed pair in the first layer: S1 is the key alone.
    QTest::newRow("vazio") << 0 << 52 + 2 * (92 + 2 * (70 + 2 * (91 + 2 * 55)));
}

void TesteEnvelope::formaDoArquivo()
{
    QFETCH(int, tamanho);
    QFETCH(int, tamanhoDoArquivo);
    const QString arquivo = GravaConfiguracao(QString(tamanho, u'a'));
    QCOMPARE(arquivo.size(), tamanhoDoArquivo);
    // Every file character must be an uppercase ASCII letter or a digit.
    for (QChar c : arquivo)
        QVERIFY2((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'), qPrintable(arquivo));
}

void TesteEnvelope::posicoesDeLeitura()
{
    QRandomGenerator gerador(27);
    // The hand-written positions must agree with the real writer on a short text and on 3000
    // random characters.
    for (const QString &texto : {QStringLiteral("FIRMA=123-FIRMA\rTERMINAL=456-TERMINAL"), textoSorteado(gerador, 3000)})
        QVERIFY(mesmoTextoSalvo255(leAMao(GravaConfiguracao(texto)), texto));
}

void TesteEnvelope::posicoesDeEscrita()
{
    const QString texto = QStringLiteral("ENTIDADE=77-ENTIDADE");
    // Key lengths match the fixed key sizes of layers one to five.
    const QStringList chaves = {TextoAleatorio(55), TextoAleatorio(89), TextoAleatorio(68), TextoAleatorio(90),
                                TextoAleatorio(50)};
    // Seeds at both extremes and one in between.
    for (quint8 semente : {0x00, 0x5A, 0xFF})
        QCOMPARE(LeConfiguracao(gravaAMao(texto, chaves, semente)), texto);
}

void TesteEnvelope::leituraComoReferencia_data()
{
    QTest::addColumn<QString>("arquivo");

    QRandomGenerator gerador(14);
    for (int tamanho : {0, 1, 300, 5000}) {
        const QString arquivo = GravaConfiguracao(textoSorteado(gerador, tamanho));
        QTest::addRow("%d caracteres", tamanho) << arquivo;
        // One character changed in each layer's reach: the outer key, the outer cipher's seed,
        // deep inside, and at the end.
        for (qsizetype posicao : {qsizetype(7), qsizetype(51), arquivo.size() / 2, arquivo.size() - 1}) {
            // Replacements: a letter, a digit, a Latin-1 letter and a character beyond Latin-1.
            for (char16_t trocado : {u'Z', u'0', u'\u00E9', u'\u0141'}) {
                QString estragado = arquivo;
                estragado[posicao] = QChar(trocado);
                QTest::addRow("%d caracteres, U+%04X em %lld", tamanho, unsigned(trocado), qint64(posicao)) << estragado;
            }
        }
        // Drops the last 3 characters, so the remainder pieces come out shorter.
        QTest::addRow("%d caracteres, cortado", tamanho) << arquivo.chopped(3);
    }
    // Keys and texts beyond Latin-1 all through.
    QString largo(4000, Qt::Uninitialized);
    for (QChar &c : largo)
        c = QChar(char16_t(u'0' + gerador.bounded(10) + (gerador.bounded(4) ? 0 : 0x100)));
    QTest::newRow("caracteres largos") << largo;
}

void TesteEnvelope::leituraComoReferencia()
{
    QFETCH(QString, arquivo);
    // The real reader must match the reference both in the text and in failing.
    QCOMPARE(LeConfiguracao(arquivo), leReferencia(arquivo));
}

void TesteEnvelope::arquivoCurtoOuCorrompido_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<bool>("legivel");

    // Up to 50 characters every layer is empty, and so is the text.
    QTest::newRow("vazio") << "" << true;
    QTest::newRow("50 caracteres") << QString(50, u'K') << true;
    // 51 or 52: the outer layer holds one or two digits, too few to decipher.
    QTest::newRow("51 caracteres") << QString(50, u'A') + u'1' << false;
    QTest::newRow("52 caracteres") << QString(50, u'A') + QStringLiteral("12") << false;
    QTest::newRow("nao hexadecimal") << QString(50, u'A') + QStringLiteral("12ZZ") << false;
    QString estragado = GravaConfiguracao(u"PORTA=21027-PORTA");
    // Index 60 falls in the outer cipher, which starts after the 50-character key. Z is not
    // hexadecimal there.
    estragado[60] = u'Z';
    QTest::newRow("digito trocado") << estragado << false;
}

void TesteEnvelope::arquivoCurtoOuCorrompido()
{
    QFETCH(QString, arquivo);
    QFETCH(bool, legivel);
    const std::optional<QString> lido = LeConfiguracao(arquivo);
    QCOMPARE(lido.has_value(), legivel);
    if (legivel) {
        QCOMPARE(*lido, QString());
        QCOMPARE(conteudoDoLog(), QByteArray());
    } else {
        const QList<QByteArray> linhas = conteudoDoLog().split('\n');
        // One line ending in a newline splits into two parts, the second empty.
        QCOMPARE(linhas.size(), 2);
        QVERIFY2(linhas[0].endsWith(' ' + kLinhaCorrompido.toLatin1() + '\r'), linhas[0].constData());
    }
}

void TesteEnvelope::avisoDeArquivoCorrompido()
{
    const Aviso aviso = AvisoArquivoCorrompido();
    QCOMPARE(aviso.texto, QStringLiteral("Arquivo corrompido solicite suporte"));
    QCOMPARE(aviso.titulo, QStringLiteral("Veltra Erro F01"));
    QCOMPARE(aviso.icone, IconeAviso::Erro);
}

void TesteEnvelope::textoAleatorio_data()
{
    QTest::addColumn<int>("tamanho");
    for (int n : {0, 1, 50, 5000})
        QTest::addRow("%d", n) << n;
    // A negative size must give empty text, hence qMax below.
    QTest::newRow("negativo") << -1;
}

void TesteEnvelope::textoAleatorio()
{
    QFETCH(int, tamanho);
    const QString texto = TextoAleatorio(tamanho);
    QCOMPARE(texto.size(), qMax(tamanho, 0));
    for (QChar c : texto)
        QVERIFY2(kAlfabeto.contains(c), qPrintable(texto));
    QVERIFY(!texto.contains(u'K'));
    // From 50 characters on, the text must not be one character repeated.
    if (tamanho >= 50)
        QVERIFY(texto.count(texto.front()) < texto.size());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TesteEnvelope)
#include "tst_envelope.moc"
