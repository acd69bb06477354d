(define (problem d2) (:domain dcmp) (:init (= (x) 0)) (:goal (or (p) (and (>= (x) 2) (<= (x) 3)))))
