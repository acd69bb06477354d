(define (problem c3) (:domain cmp) (:init (= (x) 0)) (:goal (and (q) (or (p) (not (< (x) 3))))))
