/*
 * Formats one catalog entry as text. Each field goes through linha to become a "Name: value" line,
 * and a code with no entry gets a two-line answer.
 */
#include "Ficha.h"

#include "Mensagens.h"

namespace {

QString linha(QStringView campo, QStringView valor)
{
    QString texto = valor.toString();
    // Example: a value with a carriage return between "a" and "b" comes out as a, backslash, r, b.
    texto.replace(u'\r', QStringLiteral("\\r"));
    return campo.toString() + QStringLiteral(": ") + texto + u'\n';
}

} // namespace

QString FichaDoCodigo(qint64 codigo)
{
    // TemMensagem tells an unfilled slot from a real entry; MensagemDoCodigo alone returns an
    // empty entry in both cases.
    if (!TemMensagem(codigo))
        return linha(u"Codigo", QString::number(codigo)) + QStringLiteral("sem mensagem\n");
    const TMensagemErro &entrada = MensagemDoCodigo(codigo);
    return linha(u"Codigo", QString::number(entrada.Codigo))
         + linha(u"Programa", NomePrograma(entrada.Programa))
         + linha(u"Descricao", entrada.Descricao)
         + linha(u"Solucao", entrada.Solucao)
         + linha(u"MensagemUsuario", entrada.MensagemUsuario)
         + linha(u"Fonte", entrada.Fonte);
}
