#include "Core/TileArray.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"

namespace {

// Smallest stream of a column (its row count) and of a row (its present byte).
constexpr G3D::int64 kColumnMinBytes = 4;
constexpr G3D::int64 kRowMinBytes = 1;

} // namespace

TileArray::TileArray(const TileArray& other) { *this = other; }

TileArray& TileArray::operator=(const TileArray& other) {
    if (this == &other)
        return *this;
    std::vector<Column> columns(other.m_columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        columns[c].reserve(other.m_columns[c].size());
        for (const auto& tile : other.m_columns[c])
            columns[c].push_back(tile ? std::make_shared<Tile>(*tile) : nullptr);
    }
    m_columns = std::move(columns);
    return *this;
}

void TileArray::resize(int columns, int rows) {
    m_columns.resize(columns > 0 ? static_cast<size_t>(columns) : 0);
    for (auto& column : m_columns)
        column.resize(rows > 0 ? static_cast<size_t>(rows) : 0);
}

int TileArray::rowCount(int column) const {
    if (column < 0 || column >= columnCount())
        return 0;
    return static_cast<int>(m_columns[column].size());
}

std::shared_ptr<Tile> TileArray::tile(int column, int row) const {
    if (row < 0 || row >= rowCount(column))
        return nullptr;
    return m_columns[column][row];
}

void TileArray::setTile(int column, int row, std::shared_ptr<Tile> tile) {
    if (row < 0 || row >= rowCount(column))
        return;
    m_columns[column][row] = std::move(tile);
}

bool TileArray::streamOut(G3D::BinaryOutput& output, std::string& error) const {
    output.writeUInt32(fileVersion);
    output.writeUInt32(static_cast<G3D::uint32>(m_columns.size()));
    for (const auto& column : m_columns) {
        output.writeUInt32(static_cast<G3D::uint32>(column.size()));
        for (const auto& tile : column) {
            output.writeUInt8(tile ? 1 : 0);
            if (tile)
                tile->streamOut(output, error);
        }
    }
    return true;
}

bool TileArray::streamIn(G3D::BinaryInput& input, std::string& error) {
    m_columns.clear();
    try {
        input.readUInt32(); // version: one layout so far
        const G3D::uint32 columnCount = input.readUInt32();
        if (columnCount > input.remaining() / kColumnMinBytes) {
            error += G3D::format("Tile array stream: %u columns do not fit in the data\n", columnCount);
            return false;
        }
        for (G3D::uint32 c = 0; c < columnCount; ++c) {
            const G3D::uint32 rowCount = input.readUInt32();
            if (rowCount > input.remaining() / kRowMinBytes) {
                error += G3D::format("Tile array stream: %u rows do not fit in the data\n", rowCount);
                return false;
            }
            m_columns.emplace_back();
            Column& column = m_columns.back();
            for (G3D::uint32 r = 0; r < rowCount; ++r) {
                std::shared_ptr<Tile> tile;
                if (input.readUInt8() != 0) {
                    tile = std::make_shared<Tile>(0, 0, 0);
                    if (!tile->streamIn(input, error))
                        return false;
                }
                column.push_back(std::move(tile));
            }
        }
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        error += "Tile array stream: the data ends early\n";
        return false;
    }
}
