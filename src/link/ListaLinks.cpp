/*
 * Keeps server links sorted by ascending priority, with a cursor that mimics a dataset's first,
 * next and prior moves and its end flag. Insertion keeps the cursor on the same entry. Promotion
 * flips signs so the promoted address sorts first. The list can be exported as a dataset.
 */
#include "ListaLinks.h"

#include "ConjuntoDados.h"

#include <algorithm>

void ListaLinks::limpa()
{
    m_links.clear();
    m_cursor = 0;
    m_fim = true;
}

void ListaLinks::acrescenta(Link link)
{
    // upper_bound places the new link after all equal priorities. For example, inserting priority
    // 2 into [1,2,3] lands at index 2.
    const auto depois = std::upper_bound(m_links.begin(), m_links.end(), link.prioridade,
                                         [](qint32 p, const Link &l) { return p < l.prioridade; });
    const qsizetype posicao = depois - m_links.begin();
    m_links.insert(posicao, std::move(link));
    // An insert at or before the cursor shifts the current entry right, so the cursor follows it.
    // The first insert into an empty list leaves the cursor at 0.
    if (m_links.size() > 1 && posicao <= m_cursor)
        ++m_cursor;
}

void ListaLinks::primeiro()
{
    m_cursor = 0;
    m_fim = m_links.isEmpty();
}

void ListaLinks::proximo()
{
    if (m_cursor + 1 < m_links.size()) {
        ++m_cursor;
        m_fim = false;
    } else {
        m_fim = true;
    }
}

void ListaLinks::anterior()
{
    if (m_cursor > 0)
        --m_cursor;
    m_fim = false;
}

Link ListaLinks::atual() const
{
    return m_links.isEmpty() ? Link{} : m_links.at(m_cursor);
}

void ListaLinks::promove()
{
    if (!m_links.isEmpty()) {
        // At cursor 0 this stays on the first entry, which then becomes the one promoted.
        anterior();
        // A priority of zero or below is left as it is, and the order is kept.
        if (atual().prioridade > 0) {
            // Every entry is looked at once, then the list is sorted once: walking a list that
            // re-sorts under the cursor would skip entries that move behind it.
            const QString promovido = atual().ip;
            for (Link &link : m_links) {
                // Example: [-1 A, 2 B, 3 C] with B chosen becomes [1 A, -2 B, 3 C], which the sort
                // turns into [-2 B, 1 A, 3 C].
                if ((link.ip == promovido) ? link.prioridade > 0 : link.prioridade < 0)
                    link.prioridade = -link.prioridade;
            }
            std::stable_sort(m_links.begin(), m_links.end(),
                             [](const Link &a, const Link &b) { return a.prioridade < b.prioridade; });
        }
    }
    primeiro();
}

ConjuntoDados ListaLinks::comoConjuntoDados() const
{
    ConjuntoDados dados;
    dados.defineCampos({{QStringLiteral("prioridade"), TipoCampo::Inteiro, 0, 0},
                        {QStringLiteral("ip"), TipoCampo::Texto, 50, 0}});
    dados.abre();
    for (const Link &link : m_links)
        dados.acrescentaLinha({qint64(link.prioridade), link.ip});
    return dados;
}
