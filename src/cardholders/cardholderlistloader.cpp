/*
 * Runs the card-holder list's page reads, its count and its thumbnail reads through background
 * readers, and hands each answer to the callbacks given at construction. open() starts a
 * generation: it bumps m_generation, drops the cached plan, sets the new filter, asks for the
 * first page and starts the count. readMore() adds pages to that generation and close() ends it.
 * Page answers for a generation that is no longer current are dropped, and the plan chosen on a
 * generation's first page is reused for its later pages.
 */
#include "cardholders/cardholderlistloader.h"

#include "platform/db/database.h"

namespace qorid {

// The counter's callback reads m_countedGeneration only when the count arrives, so the count
// carries the generation that open() set just before starting it.
CardHolderListLoader::CardHolderListLoader(PageDelivery pages, CountDelivery counts, ThumbnailDelivery thumbnails)
    : m_pages(std::move(pages)), m_counts(std::move(counts)), m_thumbnails(std::move(thumbnails)),
      m_counter([this](const Result<int> &count) { m_counts(m_countedGeneration, count); })
{
}

quint64 CardHolderListLoader::open(const ConnectionSpec &spec, CardHolderListFilter filter, int pageRows)
{
    // Bumped first, so that a page still being read for the previous filter is dropped when it is
    // delivered.
    ++m_generation;
    m_spec = spec;
    m_pageRows = pageRows;
    // The plan belongs to the old filter; the new filter chooses its own on its first page.
    m_plan.reset();
    m_filter = std::move(filter);
    readPage(std::nullopt);
    m_countedGeneration = m_generation;
    m_counter.start(spec, m_filter->count());
    return m_generation;
}

void CardHolderListLoader::readMore(const ListKey &after)
{
    // Without a filter (before open() or after close()) there is nothing to page through, so the
    // call does nothing.
    if (m_filter)
        readPage(after);
}

void CardHolderListLoader::close()
{
    // A page answer already on its way then fails the generation check in readPage's delivery.
    ++m_generation;
    m_filter.reset();
    m_plan.reset();
    m_pageReader.forget();
    m_counter.forget();
}

void CardHolderListLoader::readPage(const std::optional<ListKey> &after)
{
    struct Answer {
        Result<ListPage> page = makeError(QString());
        std::optional<CardHolderListFilter::Plan> plan;
    };
    const quint64 generation = m_generation;
    // The worker captures copies of the filter, plan and page size, so a later open() cannot
    // change what it reads.
    m_pageReader.start(m_spec,
                       [this, generation, filter = *m_filter, plan = m_plan, after,
                        rows = m_pageRows](const Result<const Database *> &connection) -> BackgroundReader::Delivery {
                           auto answer = std::make_shared<Answer>();
                           answer->plan = plan;
                           if (!connection) {
                               answer->page = makeError(connection.error());
                           } else {
                               // Only a generation's first page lacks a plan; later pages reuse
                               // the one kept in m_plan.
                               if (!answer->plan) {
                                   const auto chosen = filter.plan(**connection);
                                   if (chosen)
                                       answer->plan = *chosen;
                                   else
                                       answer->page = makeError(chosen.error());
                               }
                               if (answer->plan)
                                   answer->page = filter.page(**connection, *answer->plan, after, rows);
                           }
                           return [this, generation, answer] {
                               if (generation != m_generation)
                                   return;
                               // The plan is stored only when none is known yet, so the first
                               // page's plan stays for the rest of the generation.
                               if (!m_plan)
                                   m_plan = answer->plan;
                               m_pages(generation, answer->page);
                           };
                       });
}

void CardHolderListLoader::readThumbnails(const ConnectionSpec &spec, const CardHolderPictures &pictures, const QStringList &staffNumbers,
                                          const QSize &size)
{
    m_thumbnailReader.start(spec, [this, pictures, staffNumbers, size](const Result<const Database *> &connection) -> BackgroundReader::Delivery {
        // Every requested staff number starts with a null image, so a failed connection or query
        // still answers each of them; a readable photograph replaces its null image.
        QHash<QString, QImage> thumbnails;
        for (const QString &staff : staffNumbers)
            thumbnails.insert(staff, QImage());
        if (connection) {
            const auto photographs = currentPhotographsOf(**connection, staffNumbers);
            if (photographs) {
                for (auto it = photographs->cbegin(); it != photographs->cend(); ++it) {
                    const auto thumbnail = pictures.photographThumbnail(it->bytes, it.key(), size);
                    if (thumbnail)
                        thumbnails.insert(it.key(), *thumbnail);
                }
            }
        }
        return [this, thumbnails] { m_thumbnails(thumbnails); };
    });
}

} // namespace qorid
