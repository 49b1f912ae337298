// Build-time generator of the message catalog: reads mensagens.txt (its header describes the
// format) and writes the C++ definition of the constant table MensagensErro.
// Usage: geramensagens DATA OUTPUT. A fault in the data stops the build with "DATA:line: reason".

#include "Mensagens.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Thrown by Cursor::falha and aplicaProgramas and caught in main. linha is the physical line where
// the logical line began.
struct ErroDados
{
    int linha;
    QString motivo;
};

// One entry being read. programa stays PrBD_ZUZU unless the line or a programa line names another,
// and secao records the section so aplicaProgramas can check it.
struct Entrada
{
    qint32 codigo = 0;
    QString descricao;
    QString solucao;
    QString mensagemUsuario;
    QString fonte;
    QString programa = QStringLiteral("PrBD_ZUZU");
    QString secao;
};

// "-006 ", "016 ", "1012 ": the code with at least three digits and one blank.
QString prefixo(qint32 codigo)
{
    // The absolute value is taken in qint64 so qAbs cannot overflow at the qint32 minimum, and the
    // sign goes in front of the zero padding.
    const QString digitos = QString::number(qAbs(qint64(codigo))).rightJustified(3, u'0');
    return (codigo < 0 ? QStringLiteral("-") : QString()) + digitos + u' ';
}

// Reads one logical line of the data file from left to right.
class Cursor
{
public:
    // The view points into the caller's string, which must outlive the Cursor; leLinha's logica
    // stays alive for the whole read.
    Cursor(QStringView texto, int linha) : m_resto(texto), m_linha(linha) {}

    int linha() const { return m_linha; }
    // Every parse error leaves by exception, so no caller ever sees a half-read value.
    [[noreturn]] void falha(const QString &motivo) const { throw ErroDados{m_linha, motivo}; }

    // Skips blanks before looking, so even a failed test advances past whitespace.
    bool proximoE(QChar c)
    {
        pulaBrancos();
        return m_resto.startsWith(c);
    }

    bool consome(QChar c)
    {
        if (!proximoE(c))
            return false;
        m_resto = m_resto.mid(1);
        return true;
    }

    void espera(QChar c)
    {
        if (!consome(c))
            falha(QStringLiteral("esperava '%1' em: %2").arg(c).arg(m_resto));
    }

    void esperaFim()
    {
        pulaBrancos();
        if (!m_resto.isEmpty())
            falha(QStringLiteral("sobra no fim da linha: %1").arg(m_resto));
    }

    // A word up to the next blank, comma or colon.
    QString palavra()
    {
        pulaBrancos();
        qsizetype n = 0;
        while (n < m_resto.size() && !m_resto[n].isSpace() && m_resto[n] != u',' && m_resto[n] != u':')
            ++n;
        const QString resultado = m_resto.left(n).toString();
        m_resto = m_resto.mid(n);
        return resultado;
    }

    // toInt accepts a leading plus, which is refused here so each code has one spelling; a word
    // such as 12a already fails toInt.
    qint32 codigo()
    {
        const QString texto = palavra();
        bool ok = false;
        const qint32 valor = texto.toInt(&ok);
        if (!ok || texto.startsWith(u'+'))
            falha(QStringLiteral("código inválido: \"%1\"").arg(texto));
        return valor;
    }

    // Codes separated by commas; "A a B" stands for every code from A to B.
    std::vector<qint32> codigos()
    {
        std::vector<qint32> lista;
        do {
            const qint32 primeiro = codigo();
            qint32 ultimo = primeiro;
            // Example: "5 a 7, 9" yields 5, 6, 7 and 9, while "7 a 5" and "7 a 7" fail as empty
            // ranges.
            if (palavraSeguinteE(u"a")) {
                palavra();
                ultimo = codigo();
                if (ultimo <= primeiro)
                    falha(QStringLiteral("faixa vazia: %1 a %2").arg(primeiro).arg(ultimo));
            }
            for (qint32 c = primeiro; c <= ultimo; ++c)
                lista.push_back(c);
        } while (consome(u','));
        return lista;
    }

    // A quoted text; \r is a carriage return and \" a double quote.
    QString texto()
    {
        // A backslash followed by anything other than r or a quote fails, and so does a backslash
        // at the very end of the line.
        espera(u'"');
        QString resultado;
        for (qsizetype i = 0; i < m_resto.size(); ++i) {
            const QChar c = m_resto[i];
            if (c == u'"') {
                m_resto = m_resto.mid(i + 1);
                return resultado;
            }
            if (c != u'\\') {
                resultado += c;
                continue;
            }
            const QChar seguinte = i + 1 < m_resto.size() ? m_resto[i + 1] : QChar();
            if (seguinte == u'r')
                resultado += u'\r';
            else if (seguinte == u'"')
                resultado += u'"';
            else
                falha(QStringLiteral("escape desconhecido: \\%1").arg(seguinte));
            // Skips the escaped character just handled.
            ++i;
        }
        // Reached when the logical line ends inside the quotes.
        falha(QStringLiteral("texto sem aspas de fechamento"));
    }

private:
    void pulaBrancos()
    {
        while (!m_resto.isEmpty() && m_resto.front().isSpace())
            m_resto = m_resto.mid(1);
    }

    bool palavraSeguinteE(QStringView esperada)
    {
        pulaBrancos();
        // Only a whole word counts: "a" must be followed by a blank or the end, so a word that
        // merely starts with a is not taken as the range keyword.
        return m_resto.startsWith(esperada)
            && (m_resto.size() == esperada.size() || m_resto[esperada.size()].isSpace());
    }

    QStringView m_resto;
    int m_linha;
};

// The only section names leLinha accepts.
const QStringList kSecoes = {QStringLiteral("completas"), QStringLiteral("inesperados"), QStringLiteral("outras")};

// The catalog being read: entries by code, with the checks that keep a typing slip out of it.
class Catalogo
{
public:
    void leArquivo(const QString &conteudo)
    {
        const QStringList fisicas = conteudo.split(u'\n');
        for (qsizetype i = 0; i < fisicas.size(); ++i) {
            const int numero = int(i) + 1;
            QString logica = semBrancosNoFim(fisicas[i]);
            // Blank lines and # lines are skipped only at the start of a logical line; after a
            // trailing comma, the next physical line is joined whatever it holds.
            if (logica.trimmed().isEmpty() || logica.startsWith(u'#'))
                continue;
            // A line ending in a comma continues on the next one, trimmed and joined with one
            // space. Errors report the number of the first physical line.
            while (logica.endsWith(u',') && i + 1 < fisicas.size())
                logica += u' ' + semBrancosNoFim(fisicas[++i]).trimmed();
            leLinha(Cursor(logica, numero), logica);
        }
        // Programa lines are applied only after the whole file is read, so they may come before
        // the entries they name.
        aplicaProgramas();
    }

    // One line per slot, in the order of the slots.
    QString definicaoCpp() const
    {
        QString cpp = QStringLiteral("// Written by geramensagens from mensagens.txt; edit that file, not this one.\n"
                                     "#include \"Mensagens.h\"\n\n"
                                     "constinit const std::array<TMensagemErro, QuantidadeSlots> MensagensErro = {{\n");
        // Every code in the table's range gets exactly one line, in slot order, so the initializer
        // fills the array; missing codes become {} (the empty entry).
        for (qint32 codigo = CodigoMinimo; codigo <= CodigoMaximo; ++codigo) {
            const auto achada = m_entradas.find(codigo);
            if (achada == m_entradas.end()) {
                cpp += QStringLiteral("    {},\n");
                continue;
            }
            const Entrada &e = achada->second;
            // Retorno, the second field, is always written empty.
            cpp += QStringLiteral("    {%1, {}, %2, %3, %4, %5, TPrograma::%6},\n")
                       .arg(e.codigo)
                       .arg(literal(e.descricao), literal(e.solucao), literal(e.mensagemUsuario),
                            literal(e.fonte), e.programa);
        }
        cpp += QStringLiteral("}};\n");
        return cpp;
    }

private:
    struct ProgramaDeCodigo
    {
        qint32 codigo;
        QString programa;
        QString secao;
        int linha;
    };

    static QString semBrancosNoFim(const QString &linha)
    {
        qsizetype fim = linha.size();
        while (fim > 0 && linha[fim - 1].isSpace())
            --fim;
        return linha.left(fim);
    }

    void leLinha(Cursor cursor, const QString &linha)
    {
        if (linha.startsWith(u'[')) {
            // The name between the brackets must be one of kSecoes. The section then applies to
            // the lines that follow, and entries and programa lines record it.
            m_secao = linha.mid(1, linha.size() - 2);
            if (!linha.endsWith(u']') || !kSecoes.contains(m_secao))
                cursor.falha(QStringLiteral("seção desconhecida: %1").arg(linha));
            return;
        }
        // A programa line is recognised in any section, ahead of that section's own format.
        if (linha.startsWith(QStringLiteral("programa ")))
            leProgramas(cursor);
        else if (m_secao == u"completas")
            leCompleta(cursor);
        else if (m_secao == u"inesperados")
            leInesperados(cursor);
        else if (m_secao == u"outras")
            leOutra(cursor);
        else
            cursor.falha(QStringLiteral("linha fora de uma seção"));
    }

    // programa NOME: CODES
    void leProgramas(Cursor &cursor)
    {
        // Discards the word programa.
        cursor.palavra();
        const QString programa = nomePrograma(cursor);
        cursor.espera(u':');
        for (qint32 codigo : cursor.codigos())
            m_programas.push_back({codigo, programa, m_secao, cursor.linha()});
        cursor.esperaFim();
    }

    // CODE Programa "Descricao" "Solucao" "MensagemUsuario" "Fonte"
    void leCompleta(Cursor &cursor)
    {
        Entrada e;
        e.codigo = cursor.codigo();
        e.programa = nomePrograma(cursor);
        e.descricao = cursor.texto();
        e.solucao = cursor.texto();
        e.mensagemUsuario = cursor.texto();
        e.fonte = cursor.texto();
        cursor.esperaFim();
        acrescenta(std::move(e), cursor);
    }

    void leInesperados(Cursor &cursor)
    {
        for (qint32 codigo : cursor.codigos()) {
            Entrada e;
            e.codigo = codigo;
            // Every listed code gets the same generated texts with its own code in them; fonte
            // stays empty.
            e.descricao = prefixo(codigo) + QStringLiteral("Erro inesperado no servidor");
            e.solucao = QStringLiteral("Informe o erro ao Desenvolvimento");
            e.mensagemUsuario = QStringLiteral("Informe o erro %1 ao responsavel pela implantação do sistema").arg(codigo);
            acrescenta(std::move(e), cursor);
        }
        cursor.esperaFim();
    }

    // "text" | CODE, CODE...: "text" | CODE: "text"
    void leOutra(Cursor &cursor)
    {
        std::vector<std::pair<qint32, QString>> descricoes;
        // Two forms: a lone text whose first word must be its own code with prefix padding, or a
        // code list sharing one text.
        if (cursor.proximoE(u'"')) {
            const QString descricao = cursor.texto();
            bool ok = false;
            // Example: "016 Erro" gives 16 and starts with prefixo(16) = "016 ", so it passes; "16
            // Erro" fails.
            const qint32 codigo = descricao.section(u' ', 0, 0).toInt(&ok);
            if (!ok || !descricao.startsWith(prefixo(codigo)))
                cursor.falha(QStringLiteral("texto sem o prefixo do código: %1").arg(descricao));
            descricoes.emplace_back(codigo, descricao);
        } else {
            const std::vector<qint32> codigos = cursor.codigos();
            cursor.espera(u':');
            const QString texto = cursor.texto();
            for (qint32 codigo : codigos)
                descricoes.emplace_back(codigo, codigos.size() == 1 ? texto : prefixo(codigo) + texto);
        }
        cursor.esperaFim();
        // The first code of each outras line must exceed the first code of the previous outras
        // line; codes repeated inside a line are caught by acrescenta.
        if (descricoes.front().first <= m_primeiroDaLinhaAnterior)
            cursor.falha(QStringLiteral("fora da ordem crescente: %1").arg(descricoes.front().first));
        m_primeiroDaLinhaAnterior = descricoes.front().first;
        for (auto &[codigo, descricao] : descricoes) {
            Entrada e;
            e.codigo = codigo;
            e.descricao = std::move(descricao);
            acrescenta(std::move(e), cursor);
        }
    }

    void acrescenta(Entrada e, const Cursor &cursor)
    {
        // Codes outside CodigoMinimo to CodigoMaximo have no slot and fail here, whatever the
        // section.
        if (e.codigo < CodigoMinimo || e.codigo > CodigoMaximo)
            cursor.falha(QStringLiteral("código fora da tabela: %1").arg(e.codigo));
        e.secao = m_secao;
        const qint32 codigo = e.codigo;
        // emplace keeps the first entry, so a second line with the same code fails, even from
        // another section.
        if (!m_entradas.emplace(codigo, std::move(e)).second)
            cursor.falha(QStringLiteral("código repetido: %1").arg(codigo));
    }

    // The names of the lines "programa" apply to entries of their own section only.
    void aplicaProgramas()
    {
        std::set<qint32> jaDefinidos;
        for (const ProgramaDeCodigo &p : m_programas) {
            const auto achada = m_entradas.find(p.codigo);
            // A programa line may name only a code that has an entry from the same section, and
            // each code may be named once.
            if (achada == m_entradas.end() || achada->second.secao != p.secao)
                throw ErroDados{p.linha, QStringLiteral("programa para código sem entrada nesta seção: %1").arg(p.codigo)};
            if (!jaDefinidos.insert(p.codigo).second)
                throw ErroDados{p.linha, QStringLiteral("programa repetido para o código %1").arg(p.codigo)};
            achada->second.programa = p.programa;
        }
    }

    static QString nomePrograma(Cursor &cursor)
    {
        const QString nome = cursor.palavra();
        // Only the Pr prefix and a length of at least three are checked. A name that is not an
        // enumerator passes here and fails when the generated file is compiled.
        if (!nome.startsWith(u"Pr") || nome.size() < 3)
            cursor.falha(QStringLiteral("programa inválido: \"%1\"").arg(nome));
        return nome;
    }

    // A UTF-16 literal written in plain ASCII, so that the compiler's source encoding plays no part.
    static QString literal(const QString &texto)
    {
        // An empty text becomes {}, an empty QStringView.
        if (texto.isEmpty())
            return QStringLiteral("{}");
        QString resultado = QStringLiteral("u\"");
        for (char32_t c : texto.toUcs4()) {
            if (c == U'"' || c == U'\\')
                resultado += u'\\' + QChar(c);
            else if (c == U'\r')
                resultado += QStringLiteral("\\r");
            else if (c >= 0x20 && c < 0x7f)
                resultado += QChar(c);
            else if (c < 0x20 || c == 0x7f)
                resultado += QStringLiteral("\\%1").arg(uint(c), 3, 8, QChar(u'0'));
            else if (c <= 0xffff)
                resultado += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QChar(u'0'));
            else
                resultado += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QChar(u'0'));
        }
        return resultado + u'"';
    }

    std::map<qint32, Entrada> m_entradas;
    std::vector<ProgramaDeCodigo> m_programas;
    QString m_secao;
    // Starts one below the smallest code, so any first outras line passes the order check.
    qint32 m_primeiroDaLinhaAnterior = CodigoMinimo - 1;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("uso: geramensagens DADOS SAIDA\n", stderr);
        return 1;
    }
    // Paths come in the local 8-bit encoding, while the data itself is read as UTF-8.
    const QString dados = QString::fromLocal8Bit(argv[1]);
    QFile entrada(dados);
    if (!entrada.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(dados), qPrintable(entrada.errorString()));
        return 1;
    }
    Catalogo catalogo;
    try {
        catalogo.leArquivo(QString::fromUtf8(entrada.readAll()));
    } catch (const ErroDados &erro) {
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(dados), erro.linha, qUtf8Printable(erro.motivo));
        return 1;
    }
    // QSaveFile replaces the output only on commit, so a failed run leaves any earlier output in
    // place.
    QSaveFile saida(QString::fromLocal8Bit(argv[2]));
    if (!saida.open(QIODevice::WriteOnly) || saida.write(catalogo.definicaoCpp().toUtf8()) < 0 || !saida.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(saida.errorString()));
        return 1;
    }
    return 0;
}
