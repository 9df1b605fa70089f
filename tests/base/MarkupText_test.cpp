#include <gtest/gtest.h>

#include "base/MarkupText.h"

namespace kelvara {
namespace {

// Release notes arrive as plain text or as markup; either way the user reads
// text without tags, with the references decoded.
TEST(MarkupTextTest, TextOfMarkup) {
    struct Case {
        const char* markup;
        const char* text;
    };
    const Case cases[] = {
        {"修复充电问题", "修复充电问题"},
        {"第一行\n第二行", "第一行\n第二行"},
        {"a < b & c > d", "a < b & c > d"},
        {"<p>修复 <b>充电</b> 问题</p>", "修复 充电 问题"},
        {"<h2>1.2.3</h2><ul>\n  <li>更快</li>\n  <li>更稳&nbsp;定</li>\n</ul>", "1.2.3\n• 更快\n• 更稳 定"},
        {"第一行<br/>第二行<br>第三行", "第一行\n第二行\n第三行"},
        {"<p>Tom &amp; Jerry &lt;3 &quot;x&quot; &#39;y&#39; &#x4E2D;&#25991;</p>", "Tom & Jerry <3 \"x\" 'y' 中文"},
        {"&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>"},
        {"<script>alert(1)</script><style>p{}</style>正文", "正文"},
        {"<!-- 注释 -->可见<a href=\"javascript:alert(1)\">链接</a>", "可见链接"},
        {"&unknown; &#xZZ; &", "&unknown; &#xZZ; &"},
        {"<p>   多个   空白\t之间 </p>", "多个 空白 之间"},
        {"截断<b", "截断"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plainTextOfMarkup(c.markup), c.text) << c.markup;
}

}  // namespace
}  // namespace kelvara
