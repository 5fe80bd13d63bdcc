// The texts the language converter builds its tables from.
#include "i18n/identifiers/languagecodeconverter_texts.h"

namespace i18n_identifiers {

// These constants get external linkage only because the header above declares them extern; a const
// at namespace scope is otherwise private to its file, and users of the tables would fail to link.
// Each word here is also the value of an "xx-" row in the next table.
const char kPrivateUseTagsText[] =
    "x-bork, x-elmer, x-hacker, x-klingon, x-piglatin, x-pirate";

// Adjacent literals are joined with nothing between them, so the ", " at the end of each line is
// part of the data: without it "i-default:en" and "i-enochian:und" would fuse into one row. Keys
// are lower case with hyphens. A value need not be final: no-bok gives nb, which the alias table
// below maps on to no.
const char kGrandfatheredTagsText[] =
    "art-lojban:jbo, cel-gaulish:xtg, en-gb-oed:en-gb, i-ami:ami, i-bnn:bnn, i-default:en, "
    "i-enochian:und, i-hak:hak, i-klingon:tlh, i-lux:lb, i-navajo:nv, i-mingo:see, i-pwn:pwn, "
    "i-tao:tao, i-tay:tay, i-tsu:tsu, no-bok:nb, no-nyn:nn, sgn-be-fr:sfb, sgn-be-nl:vgt, "
    "sgn-ch-de:sgg, zh-hakka:hak, zh-min:nan, zh-min-nan:nan, zh-xiang:hsn, zh-guoyu:cmn, "
    "xx-bork:x-bork, xx-elmer:x-elmer, xx-hacker:x-hacker, xx-klingon:x-klingon, "
    "xx-piglatin:x-piglatin, xx-pirate:x-pirate";

// Apart from x-klingon, keys with several subtags use "_", and regions and scripts keep their
// usual capitals, so these rows are spelled differently from the hyphenated ones above. Scripts go
// both ways: az_AZ gains Latn, while ha_Latn_GH loses it. he gives the older iw, though in gives
// id and ji gives yi; the LanguageInfo tests expect iw-Hebr-IL for he, so turning that row round
// changes results.
const char kLanguageAliasesText[] =
    "x-klingon:tlh, aju:jrb, als:sq, arb:ar, art_lojban:jbo, ayr:ay, az_AZ:az_Latn_AZ, azj:az, "
    "bcc:bal, bcl:bik, bh:bho, bs_BA:bs_Latn_BA, bxk:luy, bxr:bua, cld:syr, cmn:zh, cwd:cr, dgo:doi, "
    "dhd:mwr, dik:din, diq:zza, ekk:et, emk:man, esk:ik, fat:ak, fuc:ff, gaz:om, gbo:grb, gno:gon, "
    "gug:gn, gya:gba, ha_Latn_GH:ha_GH, ha_Latn_NE:ha_NE, ha_Latn_NG:ha_NG, hdn:hai, he:iw, hea:hmn, "
    "him:srx, i_ami:ami, i_bnn:bnn, i_hak:hak, i_klingon:tlh, i_lux:lb, i_navajo:nv, i_pwn:pwn, "
    "i_tao:tao, i_tay:tay, i_tsu:tsu, ike:iu, in:id, ji:yi, jw:jv, khk:mn, kk_Cyrl_KZ:kk_KZ, kmr:ku, "
    "knc:kr, kng:kg, knn:kok, kpv:kv, ks_Arab_IN:ks_IN, ky_Cyrl_KG:ky_KG, lbk:bnc, lvs:lv, mhr:chm, "
    "mn_Cyrl_MN:mn_MN, mnk:man, mo:ro_MD, ms_Latn_BN:ms_BN, ms_Latn_MY:ms_MY, ms_Latn_SG:ms_SG, "
    "mup:raj, nb:no, no_bok:nb, no_nyn:nn, npi:ne, ojg:oj, ory:or, pa_IN:pa_Guru_IN, "
    "pa_PK:pa_Arab_PK, pbu:ps, pes:fa, plt:mg, pnb:lah, quz:qu, rmy:rom, scc:sr, scr:hr, "
    "sgn_BE_FR:sfb, sgn_BE_NL:vgt, sgn_CH_DE:sgg, sh:sr_Latn, shi_MA:shi_Tfng_MA, spy:kln, "
    "sr_BA:sr_Cyrl_BA, sr_ME:sr_Latn_ME, sr_RS:sr_Cyrl_RS, sr_XK:sr_Cyrl_XK, src:sc, swh:sw, tl:fil, "
    "ttq:tmh, tw:ak, tzm_Latn_MA:tzm_MA, ug_Arab_CN:ug_CN, umu:del, uz_AF:uz_Arab_AF, "
    "uz_UZ:uz_Latn_UZ, uzn:uz, vai_LR:vai_Vaii_LR, xpe:kpe, xsl:den, ydd:yi, zai:zap, "
    "zh_CN:zh_Hans_CN, zh_HK:zh_Hant_HK, zh_MO:zh_Hant_MO, zh_SG:zh_Hans_SG, zh_TW:zh_Hant_TW, "
    "zh_guoyu:zh, zh_hakka:hak, zh_min_nan:nan, zh_xiang:hsn, zsm:ms, zyb:za";

// Some commas have no blank after them, as in "pseudo,psaccent", so splitting on ", " would leave
// two variants as one word; the comma alone must separate. Words have five to eight characters, or
// four when they start with a digit (1901), which is the BCP 47 shape of a variant.
const char kKnownVariantsText[] =
    "polytoni, posix, revised, saaho, pseudo,psaccent, psbidi, pscrack,1606nict, 1694acad, 1901, "
    "1959acad, 1994, 1996,abl1943, alalc97, aluku, ao1990, arevela, arevmda,baku1926, balanka, "
    "barla, basiceng, bauddha, biscayan, biske, bohoric,boont,colb1945, cornu,dajnko,ekavsk, "
    "emodeng,fonipa, fonnapa, fonupa, fonxsamp,hepburn, heploc, hognorsk,ijekavsk, itihasa,jauer, "
    "jyutping,kkcor, kociewie, kscor,laukika, lipaw, luna1918,metelko, monoton,ndyuka, nedis, "
    "newfound, njiva, nulik,osojs, oxendict,pamaka, petr1708, pinyin, polyton, puter,rigik, rozaj, "
    "rumgr,scotland, scouse, simple, solba, sotav, surmiran, sursilv, sutsilv,tarask,uccor, ucrcor, "
    "ulster, unifon,vaidika, valencia, vallader,wadegile";

// The first word of a group is the macrolanguage: "lv ltg lvs" puts ltg and lvs under lv. In every
// group but sgn, the alias table also maps some member to the group's first word, such as lvs to
// lv or cmn to zh, while others, such as yue, have no row there.
const char kMacrolanguagesText[] =
    "ar aao abh abv acm acq acw acx acy adf aeb aec afb ajp apc apd arb arq ars ary arz auz avl ayh "
    "ayl ayn ayp bbz pga shu ssh; kok gom knn; lv ltg lvs; ms bjn btj bve bvu coa dup hji jak jax "
    "kvb kvr kxd lce lcf liw max meo mfa mfb min mqg msi mui orn ors pel pse tmw urk vkk vkt xmm zlm "
    "zmi zsm; sgn ads aed aen afg ase asf asp asq asw bfi bfk bog bqn bqy bvl bzs cds csc csd cse "
    "csf csg csl csn csq csr doq dse dsl ecs esl esn eso eth fcs fse fsl fss gds gse gsg gsm gss gus "
    "hab haf hds hks hos hps hsh hsl icl iks ils inl ins ise isg isr jcs jhs jls jos jsl jus kgi kvk "
    "lbs lls lsg lsl lso lsp lst lsy mdl mfs mre msd msr mzc mzg mzy nbs ncs nsi nsl nsp nsr nzs okl "
    "pgz pks prl prz psc psd psg psl pso psp psr pys rms rsi rsl rsm sdl sfb sfs sgg sgx slf sls sqk "
    "sqs ssp ssr svk swl syy tse tsm tsq tss tsy tza ugn ugy ukl uks vgt vsi vsl vsv xki xml xms yds "
    "ygs yhs ysl zib zsl; sw swc swh; uz uzn uzs; zh cdo cjy cmn cpx czh czo gan hak hsn lzh mnp nan "
    "wuu yue";

// Keyword names and keyword values share this one table: collation gives co and phonebook gives
// phonebk, the two halves of "u-co-phonebk". Keys may contain "+" as well as "-" (gmt+0, gmt-0),
// and the row for yes has nothing after its colon, so a reader must accept an empty value.
const char kKeywordAliasesText[] =
    "calendar:ca, cf:cf, colalternate:ka, colbackwards:kb, colcasefirst:kf, colcaselevel:kc, "
    "colhiraganaquaternary:kh, collation:co, colnormalization:kk, colnumeric:kn, colreorder:kr, "
    "colstrength:ks, cst6cdt:cst6cdt, cuba:cuhav, currency:cu, dictionary:dict, egypt:egcai, "
    "eire:iedub, est:utcw05, est5edt:est5edt, ethiopic-amete-alem:ethioaa, fw:fw, gb:gblon, "
    "gb-eire:gblon, gb2312han:gb2312, gmt:utc, gmt+0:utc, gmt-0:utc, gmt0:utc, greenwich:utc, "
    "gregorian:gregory, hongkong:hkhkg, hours:hc, hst:utcw10, iceland:isrey, identical:identic, "
    "iran:irthr, islamic-civil:islamicc, israel:jeruslm, jamaica:jmkin, japan:jptyo, kv:kv, "
    "kwajalein:mhkwa, libya:lytip, mst:utcw07, mst7mdt:mst7mdt, navajo:usden, no:false, "
    "non-ignorable:noignore, numbers:nu, nz:nzakl, nz-chat:nzcht, phonebook:phonebk, poland:plwaw, "
    "portugal:ptlis, prc:cnsha, primary:level1, pst8pdt:pst8pdt, quarternary:level4, "
    "quaternary:level4, roc:twtpe, rok:krsel, secondary:level2, singapore:sgsin, tertiary:level3, "
    "timezone:tz, turkey:trist, uct:utc, universal:utc, utc:utc, variabletop:vt, w-su:rumow, yes:, "
    "zulu:utc";

// The u-extension "tz" values of the lower-cased zone identifiers.
const KeywordAlias kTimeZoneKeywordAliases[] = {
#include "i18n/identifiers/data/timezone_keywords.inc"
};
// Counted here because the header declares the array without a size, and sizeof needs the complete
// type that only the definition above gives.
const size_t kTimeZoneKeywordAliasCount =
    sizeof(kTimeZoneKeywordAliases) / sizeof(kTimeZoneKeywordAliases[0]);

// Tags that browsers and the app send most; converted during construction so
// that they are lock-free lookups afterwards. Malformed entries are on purpose:
// they show up in Accept-Language lists.
const char kPrecachedTagsText[] =
    "en,en-US,en-us,fr,es,zh-CN,de,ja,ko,ru,ko-KR,it,pl,tr,en-GB,pt-BR,ja-JP,nl,de-DE,th,es-ES,"
    "en-gb,zh,fr-FR,zh-TW,ar,pt,sv,vi,id,iw,he,cs,da,fi,el,hu,no,nb,ro,sk,uk,bg,hr,sr,sl,lt,lv,"
    "et,ca,hi,bn,ms,fil,tl,fa,ur,ta,te,mr,gu,kn,ml,pa,sw,zu,af,am,az,be,bs,cy,eu,gl,hy,is,ka,kk,"
    "km,ky,lo,mk,mn,my,ne,si,sq,uz,yue,zh-HK,zh-Hans,zh-Hant,zh-Hans-CN,zh-Hant-TW,zh-Hant-HK,"
    "zh-SG,zh-MO,zh_CN,zh_TW,en-AU,en-CA,en-IN,en-IE,en-NZ,en-ZA,en-SG,en-PH,en_US,en_GB,"
    "EN-US,en-us-posix,es-MX,es-AR,es-CO,es-CL,es-PE,es-US,es-419,es_ES,fr-CA,fr-BE,fr-CH,"
    "fr_FR,de-AT,de-CH,de_DE,it-IT,it_IT,nl-NL,nl-BE,pt-PT,pt_BR,ru-RU,ru_RU,pl-PL,tr-TR,"
    "sv-SE,da-DK,fi-FI,nb-NO,nn,el-GR,cs-CZ,hu-HU,ro-RO,uk-UA,th-TH,vi-VN,id-ID,in,ms-MY,"
    "ar-EG,ar-SA,ar-AE,iw-IL,he-IL,hi-IN,bn-BD,ko_KR,ja_JP,sr-Latn,sr-Cyrl,sr-Latn-RS,"
    "und,root,q=0.5,q=0.8,q=0.9,*";

// One bit per possible subtag: "en" is bit 4 * 26 + 13 = 117, in word 1, and "fil" is bit 676 + 5
// * 676 + 8 * 26 + 11 = 4275, in word 66. The offset 676 puts "aaa" just after "zz", bit 675. Too
// many initialisers fail to compile, but too few compile and leave the remaining words zero,
// silently making those languages unknown.
const uint64_t kKnownLanguages[kKnownLanguageWords] = {
#include "i18n/identifiers/data/known_languages.inc"
};

}  // namespace i18n_identifiers
