/*
 * Pairs each destination column with a same-named source column, then turns each source row into
 * destination values. match() must run before assign(), because assign indexes sourceOf_. row_
 * holds one reusable Field per destination column: assign resets each one, copies the matched
 * values in, fits the modified ones under rules_ and moves them out. fits_ accumulates the
 * rounding and zero-date counts until takeFitCounts hands them over and restarts them at zero.
 */
#include "dbaccess/ColumnMatch.h"

#include "dbaccess/Names.h"

namespace dbaccess {

ColumnMatch::ColumnMatch(std::vector<ColumnInfo> destination, FitRules rules) : rules_(std::move(rules)) {
    for (ColumnInfo& info : destination) row_.emplace_back(nullptr, std::move(info));
    fits_.resize(row_.size());
}

void ColumnMatch::match(const std::vector<ColumnInfo>& source) {
    // -1 marks a column with no source; the break keeps the first source of the same name.
    sourceOf_.assign(row_.size(), -1);
    for (std::size_t d = 0; d < row_.size(); ++d)
        for (std::size_t s = 0; s < source.size(); ++s)
            if (SameName(source[s].name, row_[d].name())) {
                sourceOf_[d] = static_cast<int>(s);
                break;
            }
    matched_ = true;
}

AssignedRow ColumnMatch::assign(const std::vector<Field>& sourceRow) {
    for (Field& field : row_) {
        field.loadNull();
        field.clearModified();
    }
    for (std::size_t d = 0; d < row_.size(); ++d) {
        // A column with no source stays unmodified and is left out of the result.
        if (sourceOf_[d] < 0) continue;
        const Field& from = sourceRow[static_cast<std::size_t>(sourceOf_[d])];
        // A null value for a NOT NULL column assigns nothing, so that column is left out and takes
        // its default.
        if (!from.isNull())
            row_[d].assign(from);
        else if (row_[d].info().nullable)
            row_[d].setNull();
    }
    // Counted once the whole row fits.
    std::vector<Fit> fits(row_.size(), Fit::Whole);
    // FitToColumn may throw. Counts are added only after every column has fitted, so a row that
    // fails adds none.
    for (std::size_t d = 0; d < row_.size(); ++d)
        if (row_[d].modified()) fits[d] = FitToColumn(row_[d], rules_);
    for (std::size_t d = 0; d < row_.size(); ++d) {
        if (fits[d] == Fit::Rounded) ++fits_[d].rounded;
        if (fits[d] == Fit::ZeroDateNulled) ++fits_[d].zeroDatesNulled;
    }
    AssignedRow assigned;
    for (std::size_t d = 0; d < row_.size(); ++d) {
        if (!row_[d].modified()) continue;
        Field& field = row_[d];
        assigned.columns.push_back(d);
        assigned.bytes += field.storage().bytes.size() + 8;
        // The value moves out: the row is assigned afresh for the next source row.
        assigned.values.push_back(ValueOf(field.info(), std::move(field.storage()), field.isNull()));
    }
    return assigned;
}

std::vector<FitCounts> ColumnMatch::takeFitCounts() {
    std::vector<FitCounts> counts(fits_.size());
    counts.swap(fits_);
    return counts;
}

}  // namespace dbaccess
