#pragma once
// Reads the filtered card-holder list, its count and the photographs of the
// rows in view on threads and connections of their own, so that typing in
// the filter never waits for the database.
//
// Each new filter is a new generation: what is still being read for an
// older one is answered to nobody (on Firebird its statement is cancelled),
// and every answer names its generation so that the window can check it too.

#include "cardholders/cardholderlistfilter.h"
#include "design/cardholderpictures.h"
#include "platform/db/backgroundcounter.h"
#include "platform/db/backgroundreader.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace qorid {

class CardHolderListLoader {
public:
    using PageDelivery = std::function<void(quint64 generation, const Result<ListPage> &page)>;
    using CountDelivery = std::function<void(quint64 generation, const Result<int> &count)>;
    // Staff number -> thumbnail; a null picture for a card-holder without a
    // photograph (or whose photograph cannot be read).
    using ThumbnailDelivery = std::function<void(const QHash<QString, QImage> &thumbnails)>;

    CardHolderListLoader(PageDelivery pages, CountDelivery counts, ThumbnailDelivery thumbnails);

    // Starts reading `filter`'s list from its first page, and counting it.
    // Answers the new generation.
    quint64 open(const ConnectionSpec &spec, CardHolderListFilter filter, int pageRows);
    // Reads the page after `after` of the current generation.
    void readMore(const ListKey &after);
    // Forgets every read asked for so far.
    void close();
    quint64 generation() const { return m_generation; }

    // The thumbnails, fitting `size`, of `staffNumbers`' photographs; a later
    // request takes the place of one still waiting.
    void readThumbnails(const ConnectionSpec &spec, const CardHolderPictures &pictures, const QStringList &staffNumbers, const QSize &size);

private:
    void readPage(const std::optional<ListKey> &after);

    PageDelivery m_pages;
    CountDelivery m_counts;
    ThumbnailDelivery m_thumbnails;
    quint64 m_generation = 0;
    ConnectionSpec m_spec;
    std::optional<CardHolderListFilter> m_filter;
    std::optional<CardHolderListFilter::Plan> m_plan; // known after the first page
    int m_pageRows = 100;
    quint64 m_countedGeneration = 0;
    // Last, so that their threads end before the rest goes.
    BackgroundReader m_pageReader;
    BackgroundReader m_thumbnailReader;
    BackgroundCounter m_counter;
};

} // namespace qorid
