// Stored form of the stub store PreResolvedGlobals: exactly its 30 stored fields in
// stored order; every working field reads back empty and every cache unset.
#pragma once

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/pre_globals/blob/analysis_records_codec.hpp"
#include "engine/pre_globals/blob/event_payload_codec.hpp"
#include "engine/pre_globals/blob/function_records_codec.hpp"
#include "engine/pre_globals/blob/layered_codec.hpp"
#include "engine/pre_globals/blob/table_records_codec.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

// The 30 stored fields in stored order, each with its name; the one list both directions
// walk (and the benchmark that weighs each field on its own).
template <class Store, class Visit>
void for_each_store_field(Store& s, Visit&& visit) {
  visit("scopes", s.scopes);
  visit("symbols", s.symbols);
  visit("functions", s.functions);
  visit("exprs", s.exprs);
  visit("tables", s.tables);
  visit("classes", s.classes);
  visit("aliases", s.aliases);
  visit("alias_string_literals", s.alias_string_literals);
  visit("alias_fun_types", s.alias_fun_types);
  visit("parameterized_aliases", s.parameterized_aliases);
  visit("tuple_form_aliases", s.tuple_form_aliases);
  visit("scope0_symbols", s.scope0_symbols);
  visit("framexml_scope0_symbols", s.framexml_scope0_symbols);
  visit("symbol_locations", s.symbol_locations);
  visit("function_locations", s.function_locations);
  visit("string_values", s.string_values);
  visit("number_values", s.number_values);
  visit("number_literals", s.number_literals);
  visit("string_literals", s.string_literals);
  visit("addon_table_idx", s.addon_table_idx);
  visit("constructor_method_names", s.constructor_method_names);
  visit("class_locations", s.class_locations);
  visit("alias_locations", s.alias_locations);
  visit("field_locations", s.field_locations);
  visit("setmetatable_func_idx", s.setmetatable_func_idx);
  visit("getmetatable_func_idx", s.getmetatable_func_idx);
  visit("stub_symbols_end", s.stub_symbols_end);
  visit("event_types", s.event_types);
  visit("event_locations", s.event_locations);
  visit("declared_class_fields", s.declared_class_fields);
}

// A shared stored field is stored as the value it holds.
template <class T>
struct Codec<analysis::model::SharedField<T>> {
  static void write(Encoder& e, const analysis::model::SharedField<T>& value) {
    write_value(e, value.get(), "SharedField");
  }
  static void read(Decoder& d, analysis::model::SharedField<T>& value) { read_value(d, value.write()); }
};

// So is an overlaid one, as readers see it.
template <class T>
struct Codec<analysis::model::OverlaidField<T>> {
  static void write(Encoder& e, const analysis::model::OverlaidField<T>& value) {
    if (value.overlaid() == 0 && value.added() == 0) {
      write_value(e, value.base(), "OverlaidField");
    } else {
      write_value(e, value.to_map(), "OverlaidField");
    }
  }
  static void read(Decoder& d, analysis::model::OverlaidField<T>& value) { read_value(d, value.write()); }
};

template <>
struct Codec<analysis::model::ParameterizedAlias> {
  static void write(Encoder& e, const analysis::model::ParameterizedAlias& value) {
    e.write_strings(value.params, "parameterized_aliases");
    Codec<annotations::AnnotationType>::write(e, value.body);
  }
  static void read(Decoder& d, analysis::model::ParameterizedAlias& value) {
    value.params = d.read_strings();
    Codec<annotations::AnnotationType>::read(d, value.body);
  }
};

template <>
struct Codec<analysis::model::PreResolvedGlobals> {
  static void write(Encoder& e, const analysis::model::PreResolvedGlobals& value);
  static void read(Decoder& d, analysis::model::PreResolvedGlobals& value);
};

}  // namespace orvane::engine::pre_globals::blob
