uniform highp mat4 view;
attribute highp vec2 position;
attribute mediump vec2 textureCoord;
varying mediump vec2 v_texCoord;

void main() {
  v_texCoord = textureCoord;
  gl_Position = view * vec4(position, 0.0, 1.0);
}
