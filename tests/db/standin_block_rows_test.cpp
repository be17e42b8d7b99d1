// A result read a block of rows at a time must give every cell exactly as
// the same result read cell by cell: the safety net reads a company's
// tables the first way and sets what it read beside its snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/odbc_block_rows.h"
#include "standin/standin_data_set.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

class BlockRowsTest : public FreshDatabase {
protected:
    void Run(const std::string& sql) {
        int32_t unused = 0;
        ASSERT_EQ(session->ExecuteSql(sql, Value::null(), unused), 0) << session->LastError() << " [" << sql << "]";
    }
};

std::string Shown(const Value& value) {
    return value.visit([](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int64_t>) return "i:" + std::to_string(v);
        else if constexpr (std::is_same_v<T, double>) return "d:" + std::to_string(v);
        else if constexpr (std::is_same_v<T, std::string>) return "t:" + v;
        else if constexpr (std::is_same_v<T, Value::Null>) return "null";
        else return "?";
    });
}

TEST_F(BlockRowsTest, GivesEveryCellAsTheCellByCellReadDoes) {
    Run("create table qor_blocks (AA bigint primary key, Small int, Rate decimal(9,3), Word varchar(6), "
        "Raw varbinary(16), Fixed binary(3), Day date, At datetime(3))");
    // Past one block, with NULLs in every column, a key past 2^53, texts of
    // their full width in characters beyond the basic plane, and bytes that
    // are no text.
    Run("insert into qor_blocks select seq, if(mod(seq, 7) = 0, NULL, cast(seq as signed) - 1500), if(mod(seq, 5) = 0, NULL, seq / 8), "
        "case mod(seq, 4) when 0 then NULL when 1 then '𝔸𝔹ℂ𝔻𝔼𝔽' when 2 then 'Ωμέγα' else '' end, "
        "if(mod(seq, 3) = 0, NULL, unhex(md5(seq))), if(mod(seq, 6) = 0, NULL, unhex('00ff7f')), "
        "if(mod(seq, 9) = 0, NULL, date('2026-12-26') - interval seq day), "
        "if(mod(seq, 11) = 0, NULL, timestamp('2026-12-26 23:59:59.125') - interval seq second) "
        "from seq_1_to_2500");
    Run("insert into qor_blocks values (9007199254740993, 0, 0.001, 'x', unhex(''), unhex('000000'), NULL, NULL)");

    const std::string columns = "AA, Small, Rate, Word, Raw, Fixed, Day, At";
    const auto inBlocks = session->Query("select " + columns + " from qor_blocks order by AA");
    ASSERT_TRUE(standin::CanReadInBlocks(inBlocks->columns()));
    // A text wider than a block holds sends the whole result cell by cell.
    const auto byCell = session->Query("select " + columns + ", repeat('w', 3000) from qor_blocks order by AA");
    ASSERT_FALSE(standin::CanReadInBlocks(byCell->columns()));

    ASSERT_EQ(inBlocks->rows().size(), 2501u);
    ASSERT_EQ(byCell->rows().size(), inBlocks->rows().size());
    for (std::size_t r = 0; r < inBlocks->rows().size(); ++r)
        for (std::size_t c = 0; c < inBlocks->rows()[r].size(); ++c)
            ASSERT_EQ(Shown(inBlocks->rows()[r][c]), Shown(byCell->rows()[r][c])) << "row " << r << ", column " << c;
    EXPECT_EQ(inBlocks->rows().back()[0].asInteger(), 9007199254740993);
    EXPECT_EQ(Shown(inBlocks->rows()[0][3]), "t:𝔸𝔹ℂ𝔻𝔼𝔽");
    // Bytes that are no text come as their hex digits, never as a failure to convert them.
    EXPECT_EQ(Shown(inBlocks->rows()[0][5]), "t:00ff7f");
    EXPECT_EQ(Shown(inBlocks->rows()[0][4]), "t:c4ca4238a0b923820dcc509a6f75849b");
}

}  // namespace
}  // namespace qor::dbtest
